// System errors in the user's words. The system's own messages are English, and every
// place that tells the user why a file could not be read or written uses these, so that
// the same cause always reads the same.
#pragma once

#include <sys/types.h>

#include <string>

namespace tess {

// An errno as a short phrase that goes on after a colon: "Файл … не записан: на диске нет
// места". Uncommon values read "системная ошибка N".
std::string SystemReason(int err);

// The same errno as a description that stands on a line of its own, for the error report
// ("Нет такого файла или каталога"); uncommon values read "Системная ошибка N".
std::string SystemMessage(int err);

// What stands where a regular file was expected, given its st_mode, as a phrase like
// SystemReason's: "на этом месте находится именованный канал, а не файл".
std::string NotAFileReason(mode_t mode);

}  // namespace tess
