// The large moves of a finished timetable by hand: everything placed in one
// time slot exchanged with everything placed in another (two hours of two
// days, one hour with another on every day, or two whole days), and the
// teachers of two sets of sessions exchanged while every session keeps its
// cell. Each is one placement by hand of several rings (PlaceRingsByHand):
// the user sees in the change window what it costs, the sessions in the way
// are displaced, and a refusal leaves the model byte for byte as it was.
//
// A ring is moved whole, anchored on its first member: the unit met in a
// slot lands at the slot it goes to and the rest of its ring keeps its
// place around it, so that placing and putting back never shift a ring.
// Each ring is collected once, however many of its units stand in the
// slots: by the earliest of them, where it starts. A block standing in both
// slots of an exchange would be exchanged with itself: it stays where it
// is. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>

// An exchange of time slots. Days and hours are numbered from 0; -1 stands
// for a band: every day (an hour exchanged on each day) or the whole day.
// The filters are patterns (MatchWildcard, case kept) for the abbreviations
// of a session's teachers, groups and rooms; "*" lets every session through.
struct SlotSwapRequest {
  int Day1 = 0;
  int Hour1 = 0;
  int Day2 = 0;
  int Hour2 = 0;
  std::string TeacherFilter = "*";
  std::string GroupFilter = "*";
  std::string RoomFilter = "*";
};

// The two sets of a teacher exchange: subject, group and teacher
// abbreviations of each.
struct TeacherSwapSets {
  std::string Subject1;
  std::string Group1;
  std::string Teacher1;
  std::string Subject2;
  std::string Group2;
  std::string Teacher2;
};

// What an exchange ended with.
struct SwapOutcome {
  bool Changed = false;            // the timetable (and for teachers the lines) changed
  bool GenerateDisplaced = false;  // "Poner desplazadas (&Generar)": the caller runs "PonerDesplazadas"
};

// The outcome of PlaceRingsByHand's answer: changed unless it was 2.
SwapOutcome OutcomeOfAnswer(int answer);

// The slot exchange. Nothing happens, and nothing is said, for two equal
// slots, a day or hour outside the week, or slots of different forms (a
// band on one side only). The placed sessions of either slot that pass the
// filters (every real teacher of a session, its own, reassigned and chosen
// one, must match the teacher filter; likewise its groups and rooms) are
// collected, the partners of a connection standing in the same cell once;
// a session stands in an hour when it starts in either half of it. Each
// goes to the other slot: both given, to the other day and hour; every
// day, to the other hour of its own day; whole days, to the same cell of
// the other day. A session starting in the second half of an hour lands at
// the start of the other one; a ring standing in both slots stays, and
// with nothing else to move nothing happens. The sessions that stand in the
// way there are taken out and stay out unless "Poner desplazadas (&Generar)"
// is chosen.
// Two moved rings that would meet there (a block met by one of its hours,
// moved whole onto the hour where another session of its teacher, group or
// room goes) make the exchange impossible: the change window names the
// session in the way and nothing changes.
// Out of memory for the lists: "MEMORIA INSUFICIENTE EN INTERCAMBIA 1"
// (or 2), nothing changed.
SwapOutcome Intercambia(const SlotSwapRequest& request);

// The teacher exchange: the sessions of subject 1, group 1 and teacher 1
// get teacher 2, those of subject 2, group 2 and teacher 2 get teacher 1,
// each keeping its cell, and the subject lines of those sessions name
// their new teacher (PROF and its index); UnsavedEdits and DataModified are
// set. A session matches by its own teacher (neither a reassignment nor a
// chosen teacher; a teacher still to be chosen never matches), and only
// the matching sessions change: the partners of a connection keep theirs.
// An unplaced matching session takes the other teacher too, with no place
// to be explained at. An empty text ("Datos incompletos"), the same
// teacher twice ("El profesor es el mismo."), names that ValidarNombres
// refuses, or a set without sessions ("SPrimAsig1", "SPrimAsig2") end it
// after their message; nothing changes then, nor when the change is
// impossible or refused. SessionTexts is left as it was.
SwapOutcome IntercambiaProfesores(const TeacherSwapSets& sets);
