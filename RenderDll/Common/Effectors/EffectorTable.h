// The effector table shared with the host: allocated when the effector
// system starts, null before; the counter is that of used ordinary slots.
#pragma once

class CEffector;

extern CEffector** gpEffectors;
extern int gnEffectors;
