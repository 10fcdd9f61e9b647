#pragma once

// Points HOME and the XDG folders of this process at fresh folders of its own,
// so no test reads the user's mpv configuration or settings or meets another
// test's files. Call first thing in main(); the folders go when the process ends.
void IsolateUserFolders();
