/*
 * Turns show settings into the texts and choices of a dialog, and the dialog's values back into
 * settings. The constructor records what is shown beside the settings it came from, and Make
 * compares each typed number with that record to tell an edit from an untouched field. Check and
 * SettingsOf both go through Make, so they refuse the same values. Monitor entries and monitor
 * indexes are parallel vectors joined by position, so they must grow together.
 */
#include "ui/show_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tess {

namespace {

using platform::ShowSetupFault;
using platform::ShowSetupField;
using platform::ShowSetupValues;

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trimmed(std::string_view s) {
  // Blanks, tabs and the no-break space (UTF-8 C2 A0) a paste may bring.
  for (;;) {
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
      s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '\xC2' && s[1] == '\xA0') {
      s.remove_prefix(2);
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      s.remove_suffix(1);
    } else if (s.size() >= 2 && s[s.size() - 2] == '\xC2' && s.back() == '\xA0') {
      // Both bytes are compared because A0 alone may end another character: the Cyrillic capital Р
      // is D0 A0 and must stay whole.
      s.remove_suffix(2);
    } else {
      break;
    }
  }
  return s;
}

// "…, а введено «x»." or "…, а поле пусто.": what was there, after the field and its range.
std::string Typed(std::string_view text) {
  const std::string_view t = Trimmed(text);
  if (t.empty()) return ", а поле пусто.";
  return ", а введено «" + std::string(t) + "».";
}

std::string Seconds(int64_t us) {
  return DecimalText(static_cast<double>(us) / show::kSecond);
}

}  // namespace

std::string DecimalText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  // Zeros are stripped only behind a point, so the zeros of a whole part are not touched: 2.500000
  // becomes "2,5" and 100.000000 becomes "100".
  if (const size_t point = s.find('.'); point != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
      s.pop_back();
    } else {
      s[point] = ',';
    }
  }
  return s;
}

std::optional<double> ParseDecimal(std::string_view text) {
  const std::string_view t = Trimmed(text);
  std::string plain;
  int digits = 0, separators = 0;
  for (const char c : t) {
    if (c >= '0' && c <= '9') {
      ++digits;
      plain += c;
    } else if ((c == ',' || c == '.') && ++separators == 1) {
      plain += '.';
    } else {
      return std::nullopt;
    }
  }
  // At least one digit is required before the ends are looked at: a lone "," stops here, and plain
  // cannot be empty below.
  if (digits == 0 || digits > 30) return std::nullopt;
  // "5," and ",5" are numbers to a user as well.
  if (plain.back() == '.') plain.pop_back();
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  double v = 0;
  const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // The whole text must be consumed, so a number read from only part of it is refused.
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

ShowSetup::ShowSetup(const show::ShowSettings& settings,
                     const std::vector<platform::Monitor>& monitors)
    : before_(settings) {
  for (const platform::Monitor& m : monitors) {
    std::string text = std::to_string(entries_.size() + 1) + ". ";
    text += m.name.empty() ? std::string("Монитор") : m.name;
    text += ", " + std::to_string(m.width) + " × " + std::to_string(m.height);
    if (m.index == 0) text += " (основной)";
    entries_.push_back(std::move(text));
    monitorOfEntry_.push_back(m.index);
  }
  shown_.hold = Seconds(settings.hold);
  // A fade longer than the hold never shows as more than the hold.
  shown_.fade = Seconds(settings.effectiveFade());
  shown_.cycling = settings.cycling;
  shown_.cycleSpeed = DecimalText(settings.cycleSpeed);
  shown_.backward = settings.cycleDirection < 0;
  shown_.allSlots = settings.allSlotsCycle();
  shown_.firstSlot = settings.cycleFirst;
  shown_.lastSlot = settings.cycleLast;
  shown_.differentPictures = settings.pictures == show::PictureChoice::Different;
  if (settings.monitors == show::MonitorChoice::One) {
    // The settings hold a monitor's index while the dialog holds a position in the list, so the
    // index is looked up here and mapped back in Make.
    for (size_t k = 0; k < monitorOfEntry_.size(); ++k) {
      if (monitorOfEntry_[k] == settings.monitor) shown_.monitor = static_cast<int>(k);
    }
    if (shown_.monitor < 0) {
      shown_.monitor = static_cast<int>(entries_.size());
      entries_.push_back(std::to_string(settings.monitor + 1) + ". Сейчас не подключён");
      monitorOfEntry_.push_back(settings.monitor);
    }
  }
}

platform::ShowSetupRequest ShowSetup::Request() const {
  platform::ShowSetupRequest r;
  r.title = kShowSetupTitle;
  r.initial = shown_;
  r.monitors = entries_;
  // The check holds a shared copy of this object, so it stays valid after the original is gone.
  auto self = std::make_shared<const ShowSetup>(*this);
  r.check = [self](const ShowSetupValues& v) { return self->Check(v); };
  return r;
}

show::ShowSettings ShowSetup::Make(const ShowSetupValues& v, ShowSetupFault& fault) const {
  // Starting from the old settings carries over whatever the dialog does not set, and a refused
  // number keeps its old value.
  show::ShowSettings s = before_;
  const auto refuse = [&fault](ShowSetupField field, std::string message) {
    // Only the first refusal is kept, so the order of the blocks below decides which field is
    // reported. The fault must come in with its field None.
    if (fault.field != ShowSetupField::None) return;
    fault.field = field;
    fault.message = std::move(message);
  };

  if (v.hold != shown_.hold) {
    const std::optional<double> hold = ParseDecimal(v.hold);
    if (hold && *hold >= 1 && *hold <= 86400) {
      s.hold =
          std::clamp<int64_t>(std::llround(*hold * show::kSecond), show::kMinHold, show::kMaxHold);
    } else {
      refuse(ShowSetupField::Hold, "Показ картинки: от 1 до 86400 секунд" + Typed(v.hold));
    }
  }
  if (v.fade != shown_.fade) {
    const std::optional<double> fade = ParseDecimal(v.fade);
    // The upper bound keeps the product within 64 bits before rounding, as up to 30 digits may be
    // typed. No lower bound is needed, since ParseDecimal takes no sign.
    if (fade && *fade <= 86400) {
      s.fade = std::llround(*fade * show::kSecond);
    } else {
      // A negative fade marks unusable text, so that the test below refuses it along with a fade
      // that is too long.
      s.fade = -1;
    }
  } else {
    s.fade = before_.effectiveFade();
  }
  // This has to follow the hold, as it compares with the new one. An untouched fade can fail too:
  // with 5 shown, cutting the hold from 10 to 3 seconds is refused here.
  if (s.fade < 0 || s.fade > s.hold) {
    refuse(ShowSetupField::Fade, "Переход: от 0 секунд, не дольше показа картинки (" +
                                     Seconds(s.hold) + " с)" + Typed(v.fade));
    s.fade = before_.fade;
  }

  s.cycling = v.cycling;
  // Comparing texts avoids rounding an untouched value: a speed of 0.12345678 is shown as
  // "0,123457", and reading that back would change it.
  if (v.cycleSpeed != shown_.cycleSpeed) {
    const std::optional<double> speed = ParseDecimal(v.cycleSpeed);
    if (speed && *speed >= show::kMinCycleSpeed && *speed <= show::kMaxCycleSpeed) {
      s.cycleSpeed = *speed;
    } else {
      refuse(ShowSetupField::CycleSpeed,
             "Скорость смены цветов: от " + DecimalText(show::kMinCycleSpeed) + " до " +
                 DecimalText(show::kMaxCycleSpeed) + " цветов в секунду" + Typed(v.cycleSpeed));
    }
  }
  s.cycleDirection = v.backward ? -1 : 1;
  // With all slots chosen, the first and last slot values are ignored, so a bad pair there is not
  // refused.
  if (v.allSlots) {
    s.cycleFirst = 0;
    s.cycleLast = show::kCycleSlots - 1;
  } else if (v.firstSlot >= 0 && v.firstSlot < v.lastSlot && v.lastSlot < show::kCycleSlots) {
    s.cycleFirst = v.firstSlot;
    s.cycleLast = v.lastSlot;
  } else {
    refuse(ShowSetupField::Slots,
           "Цвета по кругу: номера от 0 до " + std::to_string(show::kCycleSlots - 1) +
               ", первый меньше последнего, чтобы шли хотя бы два цвета, а выбрано с " +
               std::to_string(v.firstSlot) + " по " + std::to_string(v.lastSlot) + ".");
  }

  // A negative position means all monitors; from 0 up it is a place in the list, including the
  // entry added for a monitor not connected now.
  if (v.monitor < 0) {
    s.monitors = show::MonitorChoice::All;
    s.monitor = 0;
  } else if (v.monitor < static_cast<int>(monitorOfEntry_.size())) {
    s.monitors = show::MonitorChoice::One;
    s.monitor = monitorOfEntry_[static_cast<size_t>(v.monitor)];
  } else {
    refuse(ShowSetupField::Monitor, "Мониторы: все или один из списка.");
  }
  s.pictures = v.differentPictures ? show::PictureChoice::Different : show::PictureChoice::Same;
  return s;
}

platform::ShowSetupFault ShowSetup::Check(const ShowSetupValues& v) const {
  ShowSetupFault fault;
  // The settings made are dropped here; only the fault matters.
  Make(v, fault);
  return fault;
}

std::optional<show::ShowSettings> ShowSetup::SettingsOf(const ShowSetupValues& v) const {
  ShowSetupFault fault;
  show::ShowSettings s = Make(v, fault);
  // After a refusal the settings mix new values with old ones, so none are handed out.
  if (fault.field != ShowSetupField::None) return std::nullopt;
  return s;
}

}  // namespace tess
