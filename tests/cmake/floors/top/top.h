#pragma once
#include "ground/ground.h"
#include "middle/middle.h"
