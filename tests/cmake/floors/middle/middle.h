#pragma once
#include "ground/ground.h"
