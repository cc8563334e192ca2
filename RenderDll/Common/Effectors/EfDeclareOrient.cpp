// Orients: named frames (origin and axes) that poly blends are placed by.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfDeclareInternal.h"

// Fills the table of orients from script blocks and resolves lists of orient numbers into pointers
// to its entries. EfCompileOrient writes an entry and raises gnOrients; EfReadOrientList accepts
// only numbers below that count, so orients have to be compiled before a list that names them is
// read. The pointers it hands out lead into the shared table, so compiling a number again changes
// what earlier lists see.
SOrient gOrients[MAX_ORIENTS];
// The highest compiled number plus one, not a count of declarations: compiling only orient 2 makes
// it 3, with entries 0 and 1 still zero.
int gnOrients;

namespace
{
enum EOrientKw { eOK_X = 1, eOK_Y, eOK_Origin };
const SScrKeyword gOrientKeywords[] = {{eOK_X, "X"}, {eOK_Y, "Y"}, {eOK_Origin, "Origin"}, {0, nullptr}};

// Scales to unit length; false for a zero vector.
bool Normalize(float* v)
{
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0f)
    return false;
  for (int i = 0; i < 3; i++)
    v[i] /= length;
  return true;
}

void Cross(const float* a, const float* b, float* out)
{
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

void EfCompileOrient(CEffector*, int number, char* block)
{
  if (number < 0 || number >= MAX_ORIENTS)
  {
    HostLog(eLogWarning, "MAX_ORIENTS hit\n");
    return;
  }
  if (gnOrients < number + 1)
    gnOrients = number + 1;
  SOrient& orient = gOrients[number];
  // A number declared again starts from zero, so nothing of its earlier axes, origin or flags
  // remains.
  memset(&orient, 0, sizeof(orient));
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gOrientKeywords, &name, &data)) > 0)
  {
    char* arg = EfArg(name, data);
    switch (keyword)
    {
      case eOK_X:
        ScrGetVec3(arg, orient.mX);
        // A zero X cannot be normalized; it stays zero and is marked by the flag.
        if (!Normalize(orient.mX))
          orient.mnFlags |= kOrientZeroX;
        break;
      case eOK_Y: ScrGetVec3(arg, orient.mY); Normalize(orient.mY); break;
      case eOK_Origin: ScrGetVec3(arg, orient.mOrigin); break;
    }
  }
  // Z is derived after the loop because X and Y can come in either order. X (1,0,0) and Y (0,1,0)
  // give Z (0,0,1). Z is not normalized, so it has unit length only when X and Y are
  // perpendicular, and it is zero when either is missing.
  Cross(orient.mX, orient.mY, orient.mZ);
}

// Numbers as a "%i" conversion reads them: blanks and line breaks before
// each, decimal, "0x" hexadecimal or leading-0 octal.
int EfReadOrientList(CEffector* ef, const char* text, SOrient** orients)
{
  const char* p = text ? text : "";
  while (isspace((unsigned char)*p))
    p++;
  // Text that does not start with a number, null text included, selects orient 0 alone.
  if (!isdigit((unsigned char)*p) && !((*p == '-' || *p == '+') && isdigit((unsigned char)p[1])))
  {
    HostLog(eLogLoading, "Can't declare orient for effector '%s'\n", ef ? ef->mName : "");
    orients[0] = &gOrients[0];
    return 1;
  }
  int count = 0;
  while (count < kOrientListMax)
  {
    char* end;
    const long n = strtol(p, &end, 0);
    if (end == p)
      break;
    // One number out of range discards the whole list: with two orients, "0 1 5" returns just
    // orient 0 and a count of 1.
    if (n < 0 || n >= gnOrients)
    {
      HostLog(eLogWarning, "Can't declare %d orient (Use Ortho mode)\n", (int)n);
      orients[0] = &gOrients[0];
      return 1;
    }
    orients[count++] = &gOrients[n];
    p = end;
  }
  return count;
}
