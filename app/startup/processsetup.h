#pragma once

class QIcon;

namespace zelto {

// Number formats fixed for the whole run ("." as decimal separator), whatever the user's region.
// Call right after the QApplication exists: its constructor takes the locale from the environment,
// and libmpv needs LC_NUMERIC "C".
void ApplyProcessFormats();

// The program's own icon, as the menu entry shows it.
QIcon ProgramIcon();

// Everything the application object needs before the first window: the formats, the names the
// settings store goes by, and the application-wide look.
void SetUpApplication();

} // namespace zelto
