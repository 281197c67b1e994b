// The central reporter of run-time failures in the file and dialog commands: a beep and a
// message box with the failure's number, its description and a word of advice; and the plain
// box in which our own commands say in a sentence what went wrong.
#pragma once

#include <string>

#include "model/problem.h"
#include "platform/services.h"

namespace tess {

// A run-time failure: its number in the reporter's table and the platform's description.
struct Failure {
  int number = 0;
  std::string description;
};

// Our own failure kinds, each standing for one number of the reporter's table; the advice
// texts belong to the meanings, so every source of failures maps onto these.
enum class FailureKind {
  Overflow,           // 6
  OutOfMemory,        // 7
  BadFileName,        // 52
  FileNotFound,       // 53
  FileAlreadyOpen,    // 55
  PastEndOfFile,      // 62
  PathNotFound,       // 76
  NoRoomForControls,  // 342
  InvalidValue,       // 380
  Cancelled,          // 32755: the user cancelled a dialog
};

int ErrorNumber(FailureKind kind);

// Numbers at and above this carry a system error number that has no meaning of its own in
// the table (kUnlistedErrnoBase + errno), and so get no advice.
inline constexpr int kUnlistedErrnoBase = 10000;

// The failure for a system error number, with a Russian description.
Failure FailureFromErrno(int err);

// The failure for a problem: an errno's number where it has one, else the number of its kind
// (no such file 53, unreadable or not to be replaced 52, content refused 62, cancelled 32755),
// with its text as the description (the errno's where it has none). The one way from a problem
// to the table's numbers.
Failure FailureOf(const Problem& problem);

// The text of the report, lines ending in CR LF, as the box shows it.
std::string ErrorText(const Failure& failure);

// Tells the user in a sentence what went wrong or what was lost: a box with the warning sign and
// an OK button, without a beep or a number.
void Tell(platform::Services& sys, const std::string& title, const std::string& text);

// Reports the failure: nothing at all for a cancelled dialog, else the beep and the box
// titled after the module where it happened.
void ShowError(platform::Services& sys, const Failure& failure, const std::string& module);

}  // namespace tess
