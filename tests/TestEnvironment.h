// The environment every test program runs in, set by its main before the
// first test: the C locale, UTC, Qt's offscreen platform unless one was
// chosen, and a settings folder of the program's own.
#pragma once

namespace sorvane::testing {

// Sets LC_ALL=C and TZ=UTC, QT_QPA_PLATFORM=offscreen when unset, and points
// XDG_CONFIG_HOME at a fresh folder that is removed when the program ends, so
// what one test program remembers (drive letters, settings) never reaches
// another, nor the user's own settings folder.
void PrepareTestEnvironment();

} // namespace sorvane::testing
