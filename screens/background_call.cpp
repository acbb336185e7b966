// screens/background_call.cpp — the template lives in its header; this unit checks that it stands alone.
#include "screens/background_call.h"
