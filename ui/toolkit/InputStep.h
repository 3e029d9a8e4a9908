#pragma once

// What an input dialog's confirmation does after one of its checks: go on to the next check, stay
// open for another try, or stop because the dialog has ended.
enum class InputStep { Next, Stay, Ended };
