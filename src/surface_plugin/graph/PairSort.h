#pragma once
// The pairs of one input line in the order the series keeps them: X ascending, one pair
// per X, the one with the larger Z.

#include "surface_plugin/graph/GraphTypes.h"

// The plain algorithm, O(n²): an exchange sort (for each i, every later pair with a
// smaller X is swapped into position i), then of two neighbours with the same X the one
// with the larger Z is kept (on equal Z the later one) and the same position is looked
// at again.
TReal1TXZArray SortLinePairsExchange(TReal1TXZArray pairs);

// Exactly the result of SortLinePairsExchange, in O(n log n). Ties between pairs equal
// in value only matter through NaNs and the sign of zero; a line where they could, runs
// the plain algorithm.
TReal1TXZArray SortLinePairs(TReal1TXZArray pairs);
