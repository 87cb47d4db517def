// The fake portal is made known to the tests' meta-object compiler here.
#include "FakePortal.h"
