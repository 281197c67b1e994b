/*
 * Builds a modal formula editor whose edits are checked on the spot and painted in the background.
 * An edit of the text runs the request's check, underlines the error or hands the previewer a
 * numbered job, and the previewer's callback puts the picture on the label unless something newer
 * is there. Edits of the name redo the name's check, and changes of the palette, scales or shift
 * ask for another preview; both do nothing while the text fails its check. The handlers share
 * Parts, where the job numbers and textOk tie them together. The opening text is set last, so that
 * it takes the same path as typed text.
 */
#include "platform/qt/compose_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/previewer.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/screen_fit.h"

namespace tess::platform::qt {

namespace {

// A text editor with the line numbers in a margin at its left, so that "строка 2" of a
// message is found at a glance.
class NumberedEditor : public QPlainTextEdit {
 public:
  explicit NumberedEditor(QWidget* parent) : QPlainTextEdit(parent), margin_(new Margin(this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { FitMargin(); });
    // The editor reports either a scroll by dy or a rectangle to repaint, and the margin follows
    // with the same move, so that the numbers stay level with their lines.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
      if (dy) {
        margin_->scroll(0, dy);
      } else {
        margin_->update(0, rect.y(), margin_->width(), rect.height());
      }
      // A repaint of the whole viewport measures the margin again, which catches changes that
      // leave the number of lines as it was, such as a new font.
      if (rect.contains(viewport()->rect())) FitMargin();
    });
    FitMargin();
  }

  // The digits of the last line's number set the width: 120 lines give 120, 12, 1, so three
  // digits. At least two are allowed for, so the text does not jump sideways at the tenth line.
  int MarginWidth() const {
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QPlainTextEdit::resizeEvent(e);
    const QRect r = contentsRect();
    margin_->setGeometry(QRect(r.left(), r.top(), MarginWidth(), r.height()));
  }

 private:
  class Margin : public QWidget {
   public:
    explicit Margin(NumberedEditor* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return QSize(editor_->MarginWidth(), 0); }

   protected:
    // The painting is done by the editor, because the geometry of its text blocks is open only to
    // classes derived from QPlainTextEdit.
    void paintEvent(QPaintEvent* e) override { editor_->PaintMargin(e->rect()); }

   private:
    NumberedEditor* editor_;
  };

  // The new margins resize the viewport, and Qt reports that through resizeEvent, where the margin
  // widget takes its own new width.
  void FitMargin() { setViewportMargins(MarginWidth(), 0, 0, 0); }

  // Walks down from the first visible block until it is past the area to repaint. A wrapped line
  // is one block of several rows, so its number stands at the first row and the rows below stay
  // blank.
  void PaintMargin(const QRect& area) {
    QPainter p(margin_);
    p.fillRect(area, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= area.bottom()) {
      const int height = qRound(blockBoundingRect(block).height());
      if (block.isVisible() && top + height >= area.top()) {
        p.drawText(0, top, margin_->width() - 4, fontMetrics().height(), Qt::AlignRight,
                   QString::number(block.blockNumber() + 1));
      }
      // Blocks above the area are not drawn, but their height still counts towards the place of
      // the next one.
      top += height;
      block = block.next();
    }
  }

  Margin* margin_;
};

// The notation's words in colour: the words of the steps, the functions, the variables and
// the numbers. Names are read without regard to case, as the compiler reads them.
class NotationHighlighter : public QSyntaxHighlighter {
 public:
  explicit NotationHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    const auto rule = [this](const char* pattern, QColor colour, bool bold) {
      QTextCharFormat f;
      f.setForeground(colour);
      if (bold) f.setFontWeight(QFont::Bold);
      rules_.push_back({QRegularExpression(QString::fromLatin1(pattern),
                                           QRegularExpression::CaseInsensitiveOption),
                        f});
    };
    rule(R"(\b(repeat|times|for|if|otherwise|or|mod|let|waiting|user-interface|events|run|)"
         R"(doevents)\b)",
         QColor(0, 0, 160), true);
    rule(R"(\b(sin|cos|atan|exp|sqrt|abs|rotate)\b)", QColor(128, 0, 128), false);
    rule(R"(\b(x|y|z|t[0-3]|i|pi)\b)", QColor(160, 40, 0), false);
    // The look-behind leaves the digit of t2 to the variables' rule, while 1.5, 2. and .5 are each
    // taken whole.
    rule(R"((?<![\w.])(\d+(\.\d*)?|\.\d+))", QColor(0, 110, 0), false);
  }

 protected:
  // Qt calls this for one line at a time and no state is carried to the next, so a rule cannot
  // match across a line break. Where two rules cover the same characters, the later one's format
  // stays.
  void highlightBlock(const QString& text) override {
    for (const Rule& r : rules_) {
      for (auto it = r.pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()),
                  r.format);
      }
    }
  }

 private:
  struct Rule {
    QRegularExpression pattern;
    QTextCharFormat format;
  };
  std::vector<Rule> rules_;
};

// What a preview of the editor paints: the text with the values beside it.
struct ComposeJob {
  // The job holds its own text and values, so the background painting does not read the widgets
  // while the user goes on typing.
  std::string text;
  ComposeParams params;
};
using ComposePreviewer = Previewer<ComposeJob>;

// The UTF-16 position in `line` of the character at a 1-based column counted in characters.
int OffsetOfColumn(const QString& line, int column) {
  // A character outside the basic plane takes two UTF-16 units. In a line of one letter, one emoji
  // and another letter, column 3 steps by 1 and then by 2, giving position 3. Columns below 1 give
  // 0, and those past the end give the line's length.
  int offset = 0;
  for (int c = 1; c < column && offset < line.size(); ++c) {
    offset += line.at(offset).isHighSurrogate() && offset + 1 < line.size() ? 2 : 1;
  }
  return std::min(offset, static_cast<int>(line.size()));
}

}  // namespace

// The widgets are children of the dialog, which deletes them; the plain pointers here own nothing.
struct ComposeDialog::Parts {
  ComposeRequest request;
  NumberedEditor* editor = nullptr;
  QLabel* message = nullptr;
  QLineEdit* name = nullptr;
  QComboBox* palette = nullptr;
  QDoubleSpinBox* M = nullptr;
  QDoubleSpinBox* Mz = nullptr;
  QSpinBox* Up = nullptr;
  QSpinBox* templateNumber = nullptr;
  QPushButton* loadTemplate = nullptr;
  QCheckBox* asNew = nullptr;
  QLabel* preview = nullptr;
  QPushButton* ok = nullptr;
  std::unique_ptr<ComposePreviewer> previewer;

  // Numbering starts at 1, so 0 means none yet. The numbers keep shown <= drawn <= job: a sketch
  // moves drawn alone, a finished picture moves both.
  uint64_t job = 0;    // the newest preview asked for
  uint64_t shown = 0;  // the newest finished preview on the screen
  uint64_t drawn = 0;  // the newest preview or sketch on the screen
  int previewsShown = 0;
  QElapsedTimer sinceEdit;
  double lastPreviewMs = 0;
  // Result of the latest check of the text; the handlers for the name and the values read it
  // instead of checking again.
  bool textOk = false;

  std::string Text() const { return editor->toPlainText().toStdString(); }
  ComposeParams Params() const {
    ComposeParams p;
    // An empty palette list has the index -1, and the request's palette number is then passed on
    // unchanged.
    p.palette = palette->currentIndex() < 0 ? request.params.palette : palette->currentIndex();
    // A value the spin box only rounded for its display stays exactly as it was.
    const auto exact = [](const QDoubleSpinBox* box, float initial) {
      // A scale of 0.333 is displayed as 0.33, which equals its rounding here, so 0.333 is
      // returned. A scale of 0 is raised to 0.01 by the box's range, no longer matches, and 0.01
      // is returned.
      const double rounded = std::round(static_cast<double>(initial) * 100) / 100;
      return box->value() == rounded ? initial : static_cast<float>(box->value());
    };
    p.M = exact(M, request.params.M);
    p.Mz = exact(Mz, request.params.Mz);
    p.Up = static_cast<int16_t>(Up->value());
    return p;
  }
};

ComposeDialog::ComposeDialog(const ComposeRequest& request, QWidget* parent)
    : QDialog(parent), p_(std::make_unique<Parts>()) {
  Parts& p = *p_;
  // A copy, because the handlers below use its callbacks and templates long after the constructor
  // has returned.
  p.request = request;
  setWindowTitle(ToQString(request.title));
  setObjectName(QStringLiteral("ComposeDialog"));

  p.name = new QLineEdit(ToQString(request.name), this);
  p.name->setObjectName(QStringLiteral("patternName"));

  p.editor = new NumberedEditor(this);
  p.editor->setObjectName(QStringLiteral("formulaText"));
  p.editor->setAccessibleName(QString::fromUtf8("Формула"));
  p.editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  p.editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A formula needs no tab characters: Tab goes on to the other fields and to OK.
  p.editor->setTabChangesFocus(true);
  p.editor->setMinimumSize(480, ComposeDialog::kPreviewHeight);
  // The document is its parent and deletes it, so no pointer is kept.
  new NotationHighlighter(p.editor->document());

  p.message = new QLabel(this);
  p.message->setObjectName(QStringLiteral("message"));
  p.message->setWordWrap(true);
  p.message->setTextFormat(Qt::PlainText);
  p.message->setStyleSheet(QStringLiteral("color: #b00000"));

  p.preview = new QLabel(this);
  p.preview->setObjectName(QStringLiteral("preview"));
  p.preview->setAccessibleName(QString::fromUtf8("Узор"));
  p.preview->setFixedSize(kPreviewWidth, kPreviewHeight);
  p.preview->setAlignment(Qt::AlignCenter);
  p.preview->setStyleSheet(QStringLiteral("background: #008000"));

  p.palette = new QComboBox(this);
  p.palette->setObjectName(QStringLiteral("palette"));
  for (const std::string& n : request.palettes) p.palette->addItem(ToQString(n));
  p.palette->setCurrentIndex(std::clamp(
      request.params.palette, 0, std::max(0, static_cast<int>(request.palettes.size()) - 1)));
  const auto scale = [this](const char* objectName, double lo, float value) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setDecimals(2);
    // The range has to be set before the value: a new box ends at 99.99 and would cut a larger
    // scale down to that.
    box->setRange(lo, 100000);
    box->setSingleStep(0.1);
    box->setValue(value);
    return box;
  };
  // Both scales stay above 0, as the window's scale buttons keep them: a scale of 0 paints
  // one colour.
  p.M = scale("M", 0.01, request.params.M);
  p.Mz = scale("Mz", 0.01, request.params.Mz);
  p.Up = new QSpinBox(this);
  p.Up->setObjectName(QStringLiteral("Up"));
  // Exactly the range of int16_t, so the cast in Params loses nothing.
  p.Up->setRange(-32768, 32767);
  p.Up->setValue(request.params.Up);

  // "начать с формулы N": the number in the spin box, the button says which.
  int lowest = 0, highest = 0;
  bool any = false;
  for (const auto& [n, text] : request.templates) {
    // Templates with negative numbers are not offered. With -1, 3 and 7 the box runs from 3 to 7;
    // with none left, it and the button are disabled.
    if (n < 0) continue;
    lowest = any ? std::min(lowest, n) : n;
    highest = any ? std::max(highest, n) : n;
    any = true;
  }
  p.templateNumber = new QSpinBox(this);
  p.templateNumber->setObjectName(QStringLiteral("templateNumber"));
  p.templateNumber->setAccessibleName(QString::fromUtf8("Номер встроенной формулы"));
  p.templateNumber->setRange(lowest, highest);
  p.templateNumber->setValue(std::clamp(request.templateNumber, lowest, highest));
  p.loadTemplate = new QPushButton(this);
  p.loadTemplate->setObjectName(QStringLiteral("loadTemplate"));
  p.loadTemplate->setEnabled(any);
  p.templateNumber->setEnabled(any);
  const auto caption = [this] {
    p_->loadTemplate->setText(QString::fromUtf8("начать с формулы ") +
                              QString::number(p_->templateNumber->value()));
  };
  caption();
  connect(p.templateNumber, &QSpinBox::valueChanged, this, caption);
  connect(p.loadTemplate, &QPushButton::clicked, this, [this] {
    // A number that falls in a gap, such as 5 between 3 and 7, finds no template and leaves the
    // text alone.
    for (const auto& [n, text] : p_->request.templates) {
      if (n != p_->templateNumber->value()) continue;
      // Through the cursor, so that the text replaced can be had back with Undo.
      QTextCursor cursor(p_->editor->document());
      cursor.select(QTextCursor::Document);
      // This changes the document, so the template is checked and previewed just like typed text.
      cursor.insertText(ToQString(text));
      break;
    }
  });

  p.asNew = new QCheckBox(QString::fromUtf8("Добавить как новый узор"), this);
  p.asNew->setObjectName(QStringLiteral("asNew"));
  p.asNew->setVisible(request.editing);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  p.ok = buttons->button(QDialogButtonBox::Ok);
  p.ok->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8("Палитра"), p.palette);
  // Named as the window labels them.
  form->addRow(QString::fromUtf8("Масштаб по X и Y"), p.M);
  form->addRow(QString::fromUtf8("Масштаб по Z"), p.Mz);
  form->addRow(QString::fromUtf8("Сдвиг"), p.Up);
  auto* start = new QHBoxLayout;
  start->addWidget(p.templateNumber);
  start->addWidget(p.loadTemplate);
  form->addRow(start);
  form->addRow(p.asNew);

  auto* left = new QVBoxLayout;
  auto* nameRow = new QFormLayout;
  nameRow->addRow(QString::fromUtf8("Название"), p.name);
  left->addLayout(nameRow);
  left->addWidget(p.editor, 1);
  left->addWidget(p.message);
  auto* right = new QVBoxLayout;
  right->addWidget(p.preview);
  right->addLayout(form);
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right);
  LayOutFitting(*this, columns, buttons);

  ComposePreviewer::Paint paint;
  if (request.preview) {
    // Captures a copy of the callback and not the dialog, since this function runs in the
    // background.
    paint = [preview = request.preview](const ComposeJob& j, const std::atomic<bool>& cancelled,
                                        Image& out, const ComposePreviewer::Sketch& sketch) {
      return preview(j.text, j.params, kPreviewWidth, kPreviewHeight, cancelled, out, sketch);
    };
  }
  p.previewer = std::make_unique<ComposePreviewer>(
      paint, this, [this](uint64_t job, const Image& image, bool finished) {
        Parts& q = *p_;
        // Once a sketch of job 6 is drawn, a late picture of job 5 is dropped and not counted; so
        // is a sketch of a job whose finished picture is already up.
        if (job < q.drawn || (job == q.shown && q.shown > 0)) return;  // a newer one is there
        const QImage shown = ToQImage(image);
        q.preview->setPixmap(QPixmap::fromImage(shown));
        q.drawn = job;
        if (!finished) return;  // a sketch, until the picture itself comes
        q.shown = job;
        ++q.previewsShown;
        // The clock starts anew with each edit, so an older job's picture would be timed from the
        // wrong edit.
        if (job == q.job) q.lastPreviewMs = static_cast<double>(q.sinceEdit.nsecsElapsed()) / 1e6;
      });

  // After every edit: the text is checked at once, and its preview asked for.
  const auto edited = [this] {
    Parts& q = *p_;
    q.sinceEdit.start();
    const QString text = q.editor->toPlainText();
    CompileCheck check;
    if (q.request.check) check = q.request.check(text.toStdString());
    QList<QTextEdit::ExtraSelection> marks;
    if (!check.ok) {
      // The check counts lines from 1, blocks from 0. A line past the end finds no block, and the
      // mark then covers nothing.
      const QTextBlock block = q.editor->document()->findBlockByNumber(std::max(check.line, 1) - 1);
      QTextCursor cursor(q.editor->document());
      if (block.isValid()) {
        // In the line "x+" an error at column 3 gives offset 2, the line's end, so the underline
        // goes back to the plus sign. On an empty line it goes back to the preceding line break,
        // and at the very start of the text there is nothing to select.
        const int offset = OffsetOfColumn(block.text(), check.column);
        cursor.setPosition(block.position() + offset);
        // The character at the error, or the one before it where the error is at a line's end.
        if (offset < block.text().size()) {
          cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        } else if (cursor.position() > 0) {
          cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        }
      }
      QTextEdit::ExtraSelection mark;
      mark.cursor = cursor;
      mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      mark.format.setUnderlineColor(QColor(220, 0, 0));
      marks.push_back(mark);
    }
    // An empty list removes the previous mark. Extra selections lie outside the document, so
    // setting them does not bring on another textChanged or an undo step.
    q.editor->setExtraSelections(marks);
    q.textOk = check.ok;
    // Text that fails the check uses up no job number: the last picture stays, and a preview
    // already on its way may still appear.
    if (check.ok) q.previewer->Request(++q.job, ComposeJob{text.toStdString(), q.Params()});
    const auto refresh = [&] {
      std::string why = check.ok ? std::string() : check.message;
      if (why.empty() && q.request.nameFault)
        why = q.request.nameFault(q.name->text().toStdString());
      q.message->setText(ToQString(why));
      // A disabled OK also keeps Enter in the name field from accepting the dialog.
      q.ok->setEnabled(why.empty());
    };
    refresh();
  };
  const auto nameEdited = [this] {
    Parts& q = *p_;
    if (!q.textOk) return;  // the formula's error is told first
    const std::string why =
        q.request.nameFault ? q.request.nameFault(q.name->text().toStdString()) : std::string();
    q.message->setText(ToQString(why));
    q.ok->setEnabled(why.empty());
  };
  connect(p.editor, &QPlainTextEdit::textChanged, this, edited);
  connect(p.name, &QLineEdit::textChanged, this, nameEdited);
  // While the text is wrong nothing is requested and nothing is lost, since the next text that
  // passes is sent with the values then in the boxes.
  const auto repaint = [this] {
    Parts& q = *p_;
    if (!q.textOk) return;
    q.sinceEdit.start();
    q.previewer->Request(++q.job, ComposeJob{q.Text(), q.Params()});
  };
  connect(p.palette, &QComboBox::currentIndexChanged, this, repaint);
  connect(p.M, &QDoubleSpinBox::valueChanged, this, repaint);
  connect(p.Mz, &QDoubleSpinBox::valueChanged, this, repaint);
  connect(p.Up, &QSpinBox::valueChanged, this, repaint);

  // Has to stay after the previewer is made and textChanged is connected: the handler uses the
  // previewer, and without the connection the opening text would go unchecked.
  p.editor->setPlainText(ToQString(request.text));  // checks it and asks for its preview
  p.editor->setFocus();
}

// Parts is destroyed before the QDialog base deletes the child widgets, so the previewer ends
// while the label its callback draws on still exists.
ComposeDialog::~ComposeDialog() = default;

void ComposeDialog::showEvent(QShowEvent* e) {
  FitToScreen(*this);
  QDialog::showEvent(e);
}

// Reads the widgets as they stand, which also works after the dialog has closed, because closing
// merely hides it.
ComposeResult ComposeDialog::Result() const {
  ComposeResult r;
  r.text = p_->Text();
  r.name = p_->name->text().toStdString();
  r.params = p_->Params();
  r.asNew = p_->request.editing && p_->asNew->isChecked();
  return r;
}

QPlainTextEdit* ComposeDialog::editor() const {
  return p_->editor;
}
QLabel* ComposeDialog::message() const {
  return p_->message;
}
int ComposeDialog::previewsShown() const {
  return p_->previewsShown;
}
// Stays 0 until a finished preview of the newest job has been shown.
double ComposeDialog::lastPreviewMilliseconds() const {
  return p_->lastPreviewMs;
}

std::optional<ComposeResult> RunComposeDialog(const ComposeRequest& request) {
  // Asked before the dialog is constructed, because Qt cannot create a widget without a running
  // QApplication.
  if (!DialogsCanShow()) return std::nullopt;
  ComposeDialog dialog(request, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Result();
}

}  // namespace tess::platform::qt
