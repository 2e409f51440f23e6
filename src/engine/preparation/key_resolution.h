// Key resolution: subject lines name their subject, group, teacher and rooms
// by abbreviation and their connections by number. ResolveKeys turns the
// text keys into record indices, derives the per-line session counts and
// lengths (SubjectLineDerived), collects the member lines of every
// connection number and lays every connection out (connection_layout.h).
#pragma once

// Works only while the model's KeysPending is set (and never clears it);
// answers 1 at once otherwise. 1 on success; 0 after a message: a connection
// number with more than 100 member lines (the derived records are zeroed and
// the previous member lists and layouts stay), or memory running out
// ("EN ASIGNACLAV 1" / "EN ASIGNACLAV 2"; SubjectLineDerived is freed and the
// previous member lists and layouts are put back). Shows " - Trabajando . . ."
// and the busy cursor while it works.
[[nodiscard]] int ResolveKeys();
