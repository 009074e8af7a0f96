#pragma once
// Runs body(row) for every row in [0, rows) on all cores. Each row must write only
// its own results, which keeps the output the same whatever the scheduling.
#include <functional>

void ForEachRow(int rows, const std::function<void(int row)>& body);
