#include "ui/qt/template_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "ui/dialog.h"

namespace {

// Wine's metric-compatible Tahoma, when it is installed, is the closest face to the template's.
void AddInstalledFaces() {
  static const bool added = [] {
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
      if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
    }
    return true;
  }();
  (void)added;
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
      auto* edit = new QLineEdit(parent);
      static const QRegularExpression dotted(R"((\d{1,3}(\.\d{0,3}){0,3}))");
      edit->setValidator(new QRegularExpressionValidator(dotted, edit));
      edit->setAlignment(Qt::AlignCenter);
      widget = edit;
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
  QFont result{QString::fromUtf8(font.face.data(), static_cast<qsizetype>(font.face.size()))};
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
