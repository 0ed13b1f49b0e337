#include "ui/qt/template_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <array>

#include "ui/window_model.h"

namespace {

constexpr char kTahoma[] = "/usr/share/wine/fonts/tahoma.ttf";

// Wine's metric-compatible Tahoma, when it is installed, is the closest face to the template's.
// Only its regular face: the bold one leaves a gap after each "/", which in a path reads as a
// space, so bold text is the regular face made bold.
void AddInstalledFaces() {
  static const bool added = [] {
    if (QFile::exists(kTahoma)) QFontDatabase::addApplicationFont(kTahoma);
    return true;
  }();
  (void)added;
}

// Where a face is missing (the About box's and the progress window's, the application's own),
// fontconfig picks a stand-in for the locale's language, and in a Korean one that is a Korean face
// whose small Latin glyphs draw "." much like ",": "3,02", "bad,bin". So Latin text comes from
// Tahoma in every locale, and only what it lacks (Korean) from a Korean face.
const QStringList kFallbackFaces{"Tahoma", "NanumGothic"};

QFont WithFallbackFaces(QFont font, const QString& face) {
  QStringList faces{face};
  for (const QString& fallback : kFallbackFaces) {
    if (!faces.contains(fallback)) faces << fallback;
  }
  font.setFamilies(faces);
  return font;
}

// Captions the system fixes in one language whatever the operator's, with what they say in the
// other: shown as the control's tooltip to an operator of the other language.
struct OtherLanguageTip {
  std::string_view caption;
  bool korean;  // the caption's language
  std::string_view tip;
};
constexpr std::array kOtherLanguageTips{
    OtherLanguageTip{"펌웨어 다운로드", true, "Firmware downloads"},
    OtherLanguageTip{"폰트 다운로드", true, "Font downloads"},
    OtherLanguageTip{"초기화", true, "Reset: sets both counters to 0"},
    OtherLanguageTip{"패턴인쇄", true, "Pattern print"},
    OtherLanguageTip{"셀프", true,
                     "Self-test: checked, the pattern ends with the self-test menu; cleared, with "
                     "a cut"},
    OtherLanguageTip{kAboutMenuText, true, "About VANTORN"},
    OtherLanguageTip{"확인", true, "OK"},
    OtherLanguageTip{"취소", true, "Cancel"},
    OtherLanguageTip{"Port.           ", false, "포트"},
    OtherLanguageTip{"BaudRate.   ", false, "통신 속도"},
    OtherLanguageTip{"IP.", false, "IP 주소"},
    OtherLanguageTip{"Flow Control", false, "흐름 제어"},
    OtherLanguageTip{"Download", false, "다운로드"},
    OtherLanguageTip{"Ext' Font", false, "확장 폰트"},
    OtherLanguageTip{"BIG5, GB2312          Korean, Kanji", false,
                     "번체 중국어(BIG5), 간체 중국어(GB2312), 한국어, 일본어 한자"},
};

// The caption a control shows, for the controls that have one.
QString CaptionOf(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) return box->title();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  return {};
}

// The static controls draw black text on the dialog's own background, whatever the style's
// colours are.
void BlackText(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  widget->setPalette(palette);
  widget->setAutoFillBackground(false);
}

// The address line types as the system's IP address control does, whose four fields an operator
// fills from the keyboard: typing over a selection that reaches past one field starts a new
// address rather than leaving the fields around it, and "." goes on to the next field, selected,
// so that its digits are typed over.
class IpAddressEdit : public QLineEdit {
 public:
  explicit IpAddressEdit(QWidget* parent) : QLineEdit(parent) {
    static const QRegularExpression dotted(R"((\d{1,3}(\.\d{0,3}){0,3}))");
    setValidator(new QRegularExpressionValidator(dotted, this));
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed = event->text();
    if (typed == "." && SelectNextField()) return;
    if (typed.size() == 1 && typed[0].isDigit() && selectedText().contains('.')) selectAll();
    QLineEdit::keyPressEvent(event);
  }

 private:
  // False when the "." is to be typed: after the last field typed so far it starts the next.
  bool SelectNextField() {
    const QString text = this->text();
    const int caret = hasSelectedText() ? selectionEnd() : cursorPosition();
    const qsizetype start = caret == 0 ? 0 : text.lastIndexOf('.', caret - 1) + 1;
    const qsizetype dot = text.indexOf('.', caret);
    // In an empty field the caret stays, as in the control: the operator has typed nothing there.
    if (start == (dot < 0 ? text.size() : dot)) return true;
    if (dot < 0) return false;
    qsizetype end = text.indexOf('.', dot + 1);
    if (end < 0) end = text.size();
    setSelection(static_cast<int>(dot + 1), static_cast<int>(end - dot - 1));
    return true;
  }
};

QWidget* CreateItem(const DlgItemTemplate& item, QWidget* parent, DialogBaseUnits base) {
  const QRect rect = ToPixels(item.rect, base);
  QWidget* widget = nullptr;
  switch (item.kind) {
    case ItemKind::DropList: {
      auto* combo = new QComboBox(parent);
      // The template's height is the dropped-down list's; the closed box is as high as its text.
      const int closed = combo->sizeHint().height();
      combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / closed));
      combo->setGeometry(rect.x(), rect.y(), rect.width(), closed);
      widget = combo;
      break;
    }
    case ItemKind::IpAddress: {
      widget = new IpAddressEdit(parent);
      break;
    }
    case ItemKind::Button: {
      auto* button = new QPushButton(DialogText(item.caption), parent);
      button->setDefault(item.defaultButton);
      widget = button;
      break;
    }
    case ItemKind::Edit: {
      auto* edit = new QLineEdit(DialogText(item.caption), parent);
      if (item.centred) edit->setAlignment(Qt::AlignCenter);
      widget = edit;
      break;
    }
    case ItemKind::Label: {
      auto* label = new QLabel(DialogText(item.caption), parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      BlackText(label);
      widget = label;
      break;
    }
    case ItemKind::CheckBox:
      widget = new QCheckBox(DialogText(item.caption), parent);
      BlackText(widget);
      break;
    case ItemKind::GroupBox:
      widget = new QGroupBox(DialogText(item.caption), parent);
      BlackText(widget);
      break;
    case ItemKind::Picture: {
      auto* picture = new QLabel(parent);
      picture->setAlignment(Qt::AlignCenter);
      widget = picture;
      break;
    }
    case ItemKind::Progress: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      widget = bar;
      break;
    }
  }
  if (item.kind != ItemKind::DropList) widget->setGeometry(rect);
  widget->setEnabled(item.enabled);
  widget->setVisible(item.visible);
  return widget;
}

}  // namespace

QFont TemplateFont(const DlgFont& font) {
  AddInstalledFaces();
  QFont result = WithFallbackFaces(
      {}, QString::fromUtf8(font.face.data(), static_cast<qsizetype>(font.face.size())));
  result.setPixelSize((font.points * 96 + 36) / 72);
  result.setWeight(static_cast<QFont::Weight>(font.weight));
  result.setStyleHint(QFont::SansSerif);
  return result;
}

DialogBaseUnits BaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  return {AverageCharWidth(
              metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
          metrics.height()};
}

QRect ToPixels(const DluRect& rect, DialogBaseUnits base) {
  return {DluToPixelsX(rect.x, base), DluToPixelsY(rect.y, base), DluToPixelsX(rect.width, base),
          DluToPixelsY(rect.height, base)};
}

void UseDialogFaces() {
  AddInstalledFaces();
  QApplication::setFont(WithFallbackFaces(QApplication::font(), kFallbackFaces.front()));
}

QString OtherLanguageText(std::string_view caption, bool korean) {
  for (const OtherLanguageTip& entry : kOtherLanguageTips) {
    if (entry.caption == caption && entry.korean != korean) return DialogText(entry.tip);
  }
  return {};
}

void SetOtherLanguageTips(QWidget& dialog, bool korean) {
  for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    widget->setToolTip(OtherLanguageText(CaptionOf(*widget).toStdString(), korean));
  }
}

QFont FontFittingHeight(QFont font, int height) {
  int pixels = QFontInfo(font).pixelSize();
  while (pixels > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--pixels);
  return font;
}

QString DialogText(std::string_view text) {
  QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  result.replace("\r\n", "\n");
  return result;
}

QPixmap ResourcePixmap(int id) {
  switch (id) {
    case kIconResource:
      return QPixmap(":/images/icon128.xpm");
    case kLogoBitmap:
      return QPixmap(":/images/bitmap161.xpm");
    default:
      return {};
  }
}

std::map<int, QWidget*> BuildFromTemplate(QDialog& dialog, const DlgTemplate& tmpl) {
  dialog.setWindowTitle(DialogText(tmpl.caption));
  dialog.setFont(TemplateFont(tmpl.font));
  const DialogBaseUnits base = BaseUnits(dialog.font());
  dialog.setFixedSize(DluToPixelsX(tmpl.width, base), DluToPixelsY(tmpl.height, base));
  std::map<int, QWidget*> widgets;
  for (const DlgItemTemplate& item : tmpl.items) {
    QWidget* widget = CreateItem(item, &dialog, base);
    // A frame lies under the controls it frames, and must not take their clicks.
    if (item.kind == ItemKind::GroupBox) widget->lower();
    if (item.id != kIdStatic) widgets[item.id] = widget;
  }
  return widgets;
}
