// The encoder component the host creates; its declaration is part of the host boundary.
#pragma once

#include "vss/rorovidu_enc.h"
