// Takes found again: the recordings that a process was making when it ended without closing them.
//
// While a new recording records, its samples are kept in a staged file of the user's own, in
// $XDG_STATE_HOME/tonwerk/recordings/ (by default ~/.local/state/tonwerk/recordings/), which is a
// valid wave file up to about its last second at any time and goes away when the recording's
// device is closed. A process that ends without closing it (it crashed or was killed, or the
// machine lost its power) leaves the take there. The first device open of every process looks
// for takes whose process is gone, completes each (its header from the samples it holds, a
// partial last frame cut) and moves it to $XDG_DATA_HOME/tonwerk/recovered/ (by default
// ~/.local/share/tonwerk/recovered/), named by the time its recording started:
// "Aufnahme 2027-01-02 16-30-05.wav", or "Aufnahme 2027-01-02 16-30-05 (2).wav" where that name
// is taken. Each take is recovered once; a take that a living process records is left alone.
#pragma once

#include <string>
#include <vector>

// The takes that this process found again, by their paths in the recovered folder, in the order
// found; empty when there were none. The search runs once per process: at its first MCI_OPEN,
// or at the first call of this function where that comes first.
std::vector<std::string> mciGetRecoveredRecordings();
