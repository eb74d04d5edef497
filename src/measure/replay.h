#pragma once

#include "jumpkind.h"
#include "matchange.h"
#include "singlejumpmeasurement.h"

#include <optional>

struct SeriesStore;

// Kept raw changes evaluated again by the measuring loops themselves, as if
// the mat had changed so while they ran with another debounce time: the
// result is the one a fresh measurement would have had, as far as the kept
// changes reach: a single jump's end with the landing that ended it, a
// series' with its series time. Nothing while a measuring loop runs (the
// loops never nest).
std::optional<SingleJumpResults> ReplaySingleJump(const MatRecord& record, JumpKind kind,
                                                  qint32 prellMs);
// The series into `store` (emptied first); `zeitSerieS` the series time.
bool ReplaySeries(const MatRecord& record, qint32 prellMs, qint32 zeitSerieS, SeriesStore& store);
