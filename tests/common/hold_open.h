// SPDX-License-Identifier: GPL-3.0-or-later
// Another program's hold on a file: opened for reading and shared for reading only, as a
// spreadsheet showing the file holds it. Windows keeps every other writer out meanwhile;
// POSIX systems lock nothing, so there HoldOpen returns nullptr.
#pragma once

void* HoldOpen(const char* utf8Path); // nullptr when it could not be held
void ReleaseHold(void* hold);
