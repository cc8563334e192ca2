// printf-style checking that means the C99 formats on every target (the
// Windows build uses the standard-conforming stdio).
#pragma once

#ifdef __MINGW32__
#define TAVRO_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#else
#define TAVRO_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif
