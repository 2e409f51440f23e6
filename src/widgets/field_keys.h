// The keys of a text field, in every window of the program.
//
// A text field (a line edit, a grid's cell editor, a spin box, an editable
// list, a memo) edits its text with the keys text fields use, and no key
// empties it whole behind the user's back: the key of the platform that
// deletes the whole line (Ctrl+U under X11) never reaches a field. Ctrl+U
// is the program's find key: where a window finds, it finds from a field as
// from anywhere else in it; elsewhere it does nothing.
//
// The commands that change records take their keys only on the rows of the
// grids they act on (their actions' shortcut context is the grid itself),
// so that a key typed into a field edits the field and nothing else.
#pragma once

// Puts the rule of the fields in place for the whole application; once,
// whoever calls first (every form does as it is made).
void InstallFieldKeys();
