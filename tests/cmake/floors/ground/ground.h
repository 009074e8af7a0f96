#pragma once
#include "middle/middle.h"
