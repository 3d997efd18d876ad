// Dialog boxes and prompts: every question, message and text prompt of the
// program, drawn over whatever the screen shows, and the key waits behind
// them. The boxes save nothing beneath them; callers redraw.
#ifndef KIVO_UI_DIALOGS_H_
#define KIVO_UI_DIALOGS_H_

#include <cstdint>

#include "screen/screen.h"

namespace kivo {

// Writes the text (when given) at the output position, drops keys typed
// ahead, then waits for one key: its character code, or the extended code
// of an extended key. Leaves the cursor and text_attr as they are.
uint16_t wait_key(Screen& scr, const char* text);

}  // namespace kivo

#endif  // KIVO_UI_DIALOGS_H_
