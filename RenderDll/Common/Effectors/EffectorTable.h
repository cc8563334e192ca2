// The effector table shared with the host: allocated when the effector
// system starts, null before; the counter is that of used ordinary slots.
#pragma once

class CEffector;

inline constexpr int kEffectorSlots = 2048;

extern CEffector** gpEffectors;
extern int gnEffectors;

// The effector in slot `num`; the default effector for a number out of
// range or an empty slot (null only while there is no default either).
CEffector* EffectorForNum(int num);
