/*
 * Checks how a failure turns into a number, a text and finally a message box. FailureFromErrno and
 * FailureOf make a Failure from a system error or a Problem, ErrorText joins its number,
 * description and advice, and ShowError beeps and shows the result unless the failure is a
 * cancelled dialog. Tables of cases drive most of the checks, so a new kind or errno needs little
 * more than a row. Fake services record beeps and boxes, and the tests share nothing but
 * constants.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fake_services.h"
#include "ui/error_report.h"

namespace tess {
namespace {

using platform::Buttons;
using platform::Icon;

// The parentheses matter: with braces this would be a string of two characters, the one with code
// 72 and a hyphen.
const std::string kHyphens(72, '-');

// Notes how many boxes had been shown at each beep, so that a test sees the beep come first.
class OrderedServices : public testing::FakeServices {
 public:
  void Beep() override {
    // The number of boxes is noted before anything else happens, so a 0 means that the beep came
    // before the first box. The base class is still called, because it keeps the beep count that
    // other expectations read.
    boxesAtBeep.push_back(boxes.size());
    FakeServices::Beep();
  }
  std::vector<size_t> boxesAtBeep;
};

TEST(ShowError, CancelledDialogIsSilent) {
  EXPECT_EQ(ErrorNumber(FailureKind::Cancelled), 32755);
  OrderedServices sys;
  // The failure carries a description and a module name, yet nothing is shown: the number alone
  // makes it silent.
  ShowError(sys, {ErrorNumber(FailureKind::Cancelled), "Отменено"}, "OpenINIFile: data.001");
  EXPECT_EQ(sys.beeps, 0);
  EXPECT_TRUE(sys.boxes.empty());
}

TEST(ShowError, FileNotFoundBeepsThenShowsFourLines) {
  OrderedServices sys;
  ShowError(sys, {53, "Нет такого файла или каталога"}, "OpenINIFile: data.001");
  ASSERT_EQ(sys.boxes.size(), 1u);
  // The one entry says that there was a single beep, and its 0 that no box had been shown by then.
  EXPECT_EQ(sys.boxesAtBeep, std::vector<size_t>{0});
  const platform::MessageBoxRequest& box = sys.boxes[0];
  EXPECT_EQ(box.title, "Ошибка в модуле OpenINIFile: data.001");
  EXPECT_EQ(box.icon, Icon::Exclamation);
  EXPECT_EQ(box.buttons, Buttons::Ok);
  // Two blanks stand before 53: one belongs to the sentence and the other fills the place of a
  // minus sign.
  EXPECT_EQ(box.text, "ПРОГРАММНАЯ ОШИБКА с номером  53 : \r\n" + kHyphens +
                          "\r\nНет такого файла или каталога\r\nФайл не найден");
}

TEST(ErrorText, UnlistedNumberHasNoAdviceAndEndsInCrLf) {
  EXPECT_EQ(ErrorText({10013, "Отказано в доступе"}),
            "ПРОГРАММНАЯ ОШИБКА с номером  10013 : \r\n" + kHyphens + "\r\nОтказано в доступе\r\n");
  // Zero counts as a number without a sign and gets the extra blank. An empty description still
  // has its line, which leaves two line ends in a row.
  EXPECT_EQ(ErrorText({0, ""}), "ПРОГРАММНАЯ ОШИБКА с номером  0 : \r\n" + kHyphens + "\r\n\r\n");
}

TEST(ErrorText, NegativeNumberHasNoLeadingBlank) {
  // The minus takes the place of the extra blank. The advice of 53 does not apply to -53, so the
  // text ends after the description.
  EXPECT_EQ(ErrorText({-53, "Сбой"}),
            "ПРОГРАММНАЯ ОШИБКА с номером -53 : \r\n" + kHyphens + "\r\nСбой\r\n");
}

// Each of our failure kinds stands for one number and so gets that number's advice.
struct KindCase {
  // Becomes part of the test's name, so it must be unique in its table and keep to letters and
  // digits.
  const char* name;
  FailureKind kind;
  int number;
  const char* advice;
};

// Failures name the case, not its bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

const KindCase kKinds[] = {
    {"Overflow", FailureKind::Overflow, 6,
     "Если ошибка отмечена при вводе данных, то проверьте вводимое: должны быть только целые "
     "числа и Vр*Dр > Vо*Dо"},
    {"OutOfMemory", FailureKind::OutOfMemory, 7, "На экран выведено слишком много графики!"},
    {"BadFileName", FailureKind::BadFileName, 52, "Что-то неправильно в имени вызываемого файла"},
    {"FileNotFound", FailureKind::FileNotFound, 53, "Файл не найден"},
    {"FileAlreadyOpen", FailureKind::FileAlreadyOpen, 55, "Файл уже открыт"},
    {"PastEndOfFile", FailureKind::PastEndOfFile, 62,
     "В этом описании какая-то ошибка. Разберись."},
    {"PathNotFound", FailureKind::PathNotFound, 76, "Директорий не найден"},
    {"NoRoomForControls", FailureKind::NoRoomForControls, 342,
     "Не хватает отведённой памяти для вывода данных"},
    {"InvalidValue", FailureKind::InvalidValue, 380,
     "Проверьте что вводите: должны быть только целые числа"},
};

class FailureKindAdvice : public ::testing::TestWithParam<KindCase> {};

TEST_P(FailureKindAdvice, NumberAndAdvice) {
  const KindCase& c = GetParam();
  // The kind is checked against its number first, and the text is then built from that number. For
  // FileNotFound this gives 53, and the text must end in the advice for 53.
  EXPECT_EQ(ErrorNumber(c.kind), c.number);
  EXPECT_EQ(ErrorText({c.number, "Описание"}), "ПРОГРАММНАЯ ОШИБКА с номером  " +
                                                   std::to_string(c.number) + " : \r\n" + kHyphens +
                                                   "\r\nОписание\r\n" + c.advice);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailureKindAdvice, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& param) {
                           return std::string(param.param.name);
                         });

struct ErrnoCase {
  const char* name;
  int err;
  int number;
  const char* description;
};

// GoogleTest finds this overload through the namespace of the type, so the two have to stay
// together.
void PrintTo(const ErrnoCase& c, std::ostream* os) {
  *os << c.name;
}

// Several system errors share one number: ENAMETOOLONG, EINVAL and EILSEQ all become 52. One
// without a number of its own is added to kUnlistedErrnoBase, which keeps it apart from the
// numbers that have advice. An errno that is not known at all, such as 4000, gets a general
// sentence with its value.
const ErrnoCase kErrnos[] = {
    {"ENOENT", ENOENT, 53, "Нет такого файла или каталога"},
    {"ENOTDIR", ENOTDIR, 76, "Это не каталог"},
    {"ENAMETOOLONG", ENAMETOOLONG, 52, "Слишком длинное имя файла"},
    {"EINVAL", EINVAL, 52, "Недопустимый аргумент"},
    {"EILSEQ", EILSEQ, 52, "Недопустимая последовательность байтов"},
    {"ENOMEM", ENOMEM, 7, "Недостаточно памяти"},
    {"EBUSY", EBUSY, 55, "Устройство или ресурс занято"},
    {"ETXTBSY", ETXTBSY, 55, "Файл занят"},
    {"ERANGE", ERANGE, 6, "Результат слишком велик"},
    {"EOVERFLOW", EOVERFLOW, 6, "Значение слишком велико для этого типа данных"},
    {"EACCES", EACCES, kUnlistedErrnoBase + EACCES, "Отказано в доступе"},
    {"EIO", EIO, kUnlistedErrnoBase + EIO, "Ошибка ввода-вывода"},
    {"Unknown", 4000, kUnlistedErrnoBase + 4000, "Системная ошибка 4000"},
};

class FromErrno : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FromErrno, NumberAndRussianDescription) {
  const ErrnoCase& c = GetParam();
  const Failure f = FailureFromErrno(c.err);
  EXPECT_EQ(f.number, c.number);
  EXPECT_EQ(f.description, c.description);
}

INSTANTIATE_TEST_SUITE_P(Errnos, FromErrno, ::testing::ValuesIn(kErrnos),
                         [](const ::testing::TestParamInfo<ErrnoCase>& param) {
                           return std::string(param.param.name);
                         });

// A system error without a meaning of its own in the table shows its number but no advice.
TEST(ErrnoFailure, UnlistedErrorGetsNoAdvice) {
  const std::string text = ErrorText(FailureFromErrno(EACCES));
  EXPECT_EQ(text, "ПРОГРАММНАЯ ОШИБКА с номером  " + std::to_string(kUnlistedErrnoBase + EACCES) +
                      " : \r\n" + kHyphens + "\r\nОтказано в доступе\r\n");
}

// A problem finds its number through its errno where it has one and through its kind otherwise;
// its own text, where it has one, stands in for the system's description.
TEST(ProblemFailure, ErrnoFirstThenKind) {
  struct Case {
    Problem problem;
    int number;
    std::string description;
  };
  // Unreadable gives 53 with ENOENT but 52 with errno 0, so the errno goes before the kind. A
  // value of -1 counts as no errno: WriteFailed then gives 52, while with EACCES it gives the
  // unlisted number. The second case shows that the problem's own text replaces the description
  // without changing the number.
  const Case cases[] = {
      {{Problem::Kind::Unreadable, ENOENT, ""}, 53, "Нет такого файла или каталога"},
      {{Problem::Kind::Unreadable, ENOENT, "Нет такого файла"}, 53, "Нет такого файла"},
      {{Problem::Kind::WriteFailed, EACCES, ""}, kUnlistedErrnoBase + EACCES, "Отказано в доступе"},
      {{Problem::Kind::Missing, 0, "Файла нет"}, 53, "Файла нет"},
      {{Problem::Kind::Unreadable, 0, "Окно выбора файла не удалось открыть"},
       52,
       "Окно выбора файла не удалось открыть"},
      {{Problem::Kind::WriteFailed, -1, "Не файл"}, 52, "Не файл"},
      {{Problem::Kind::Invalid, 0, "Файл повреждён"}, 62, "Файл повреждён"},
      {{Problem::Kind::Cancelled, 0, ""}, 32755, ""},
  };
  for (const Case& c : cases) {
    const Failure f = FailureOf(c.problem);
    EXPECT_EQ(f.number, c.number) << c.problem.text;
    EXPECT_EQ(f.description, c.description) << c.problem.text;
  }
}

}  // namespace
}  // namespace tess
