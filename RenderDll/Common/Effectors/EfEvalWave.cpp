// The two wave evaluators.
#include "RenderDll/Common/Effectors/EfEvalInternal.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
// Forms 1-6 read their own table; 7 is one minus the hill.
float WaveValue(int form, int index)
{
  if (form == eWF_InvHill)
    return 1.0f - gWaveTables[eWT_Hill][index];
  // The table rows follow the order of the forms, starting at eWF_Sin. A form of eWF_None would
  // index before the first row, so both evaluators check the form before coming here.
  return gWaveTables[form - eWF_Sin][index];
}

float WaveAt(const SEfWave* wave, int index)
{
  // With amplitude 0.5 and level 0.5, a sine of -1..1 becomes 0..1.
  return WaveValue(wave->meForm, index) * wave->mfAmp + wave->mfLevel;
}
}  // namespace

float EvalWaveForm(const SEfWave* wave)
{
  return EvalWaveFormAt(wave, gEval.mfTime);
}

float EvalWaveFormAt(const SEfWave* wave, float t)
{
  if (wave->meForm == eWF_None)
    HostFatal("EvalWaveForm called with 'EWF_None' in Effector '%s'\n", EvalEffectorName());
  if ((unsigned)wave->meForm > eWF_InvHill)
    HostFatal("EvalWaveForm: bad EWF '%d' in Effector '%s'\n", wave->meForm, EvalEffectorName());
  // The time always wraps here; mbClamp is not looked at.
  return WaveAt(wave, WaveIndex(t * wave->mfFreq + wave->mfPhase));
}

float EvalWaveForm2(const SEfWave* wave, float t)
{
  if ((unsigned)wave->meForm > eWF_InvHill)
    HostFatal("EvalWaveForm2: bad EWF '%d' in Effector '%s'\n", wave->meForm, EvalEffectorName());
  if (wave->meForm == eWF_None)
    HostFatal("EvalWaveForm2 called with 'EWF_None' in Effector '%s'\n", EvalEffectorName());
  // Counted in whole periods: time 2, frequency 0.5 and phase 0.25 give 1.25, which a wrapping
  // wave reads a quarter of the way through its table.
  const float periods = t * wave->mfFreq + wave->mfPhase;
  const int index = wave->mbClamp ? WaveIndexClamped(periods) : WaveIndex(periods);
  return WaveAt(wave, index);
}
