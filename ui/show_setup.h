// "Настройка показа…": the show's settings from NAME.show put into the dialog's fields, and
// the fields, as typed, checked and made into settings again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "platform/show_surface.h"
#include "show/settings.h"

namespace tess {

inline constexpr const char* kShowSetupTitle = "Настройка показа";

// A number as the dialog shows it: a decimal comma, and no more decimals than it needs,
// to a millionth.
std::string DecimalText(double v);
// A number typed with a decimal comma or point, blanks around it allowed: digits with at
// most one of them, no sign, no exponent. Nothing when the text is not such a number.
std::optional<double> ParseDecimal(std::string_view text);

class ShowSetup {
 public:
  // `monitors`: those there are now; a chosen monitor that is not among them keeps an
  // entry of its own, so that the choice stays until the user makes another.
  ShowSetup(const show::ShowSettings& settings, const std::vector<platform::Monitor>& monitors);

  // The dialog's title, fields and monitor list, with the check of its values.
  platform::ShowSetupRequest Request() const;
  // The first value refused, in the order the fields stand.
  platform::ShowSetupFault Check(const platform::ShowSetupValues& v) const;
  // The settings the values make, where none is refused. A number left as it was shown
  // keeps its value exactly, beyond the decimals shown.
  std::optional<show::ShowSettings> SettingsOf(const platform::ShowSetupValues& v) const;

 private:
  // What the values make, and the first refusal on the way.
  show::ShowSettings Make(const platform::ShowSetupValues& v,
                          platform::ShowSetupFault& fault) const;

  show::ShowSettings before_;
  platform::ShowSetupValues shown_;
  std::vector<std::string> entries_;
  std::vector<int> monitorOfEntry_;  // the monitor's index in the settings, by entry
};

}  // namespace tess
