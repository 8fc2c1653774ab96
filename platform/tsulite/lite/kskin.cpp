/*
 * Holds the light or dark choice and turns it into the application's palette, style sheet, theme
 * values and icons. Colours are looked up through themeValue(), which tries the loaded packages
 * before the built-in table, so a package can recolour the palette and the style sheet as well.
 * The constructor, setDarkSkin() and addSubPackage() end their changes by calling apply(), which
 * rebuilds both from the current state.
 */
#include "tsulite/lite/kskin.h"

#include "tsulite/lite/klitestyle.h"

#include <zeb/product.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QRegularExpression>
#include <QSettings>

namespace {

constexpr char kDarkSetting[] = "skin/dark";
constexpr char kPaletteClass[] = "CommonThemePalette";
constexpr char kColorPrefix[] = "kd-color-";
constexpr char kSkinFolder[] = ":/tsulite/skin";
constexpr int kFontSize = 13;

struct ThemeColor
{
    // Without kColorPrefix, which themeValue() puts in front to compare.
    const char *name;
    QRgb light;
    QRgb dark;
};

// The values carry no alpha. QColor's constructor from a QRgb ignores it and makes the colour
// opaque.
constexpr ThemeColor kColors[] = {
    {"background-top", 0xffffff, 0x2b2e35},
    {"background-base", 0xf3f4f7, 0x1e2025},
    {"text-primary", 0x1f2430, 0xe8eaef},
    {"text-secondary", 0x5f6776, 0xa6adba},
    {"text-disabled", 0xaab0bc, 0x666d7a},
    {"text-on-accent", 0xffffff, 0xffffff},
    {"line", 0xd5d9e0, 0x464b56},
    {"hover", 0xe9ebf0, 0x383c45},
    {"pressed", 0xdde0e7, 0x434852},
    {"accent", 0x2f6be0, 0x3b7cf0},
    {"accent-hover", 0x2459c2, 0x2f6be0},
    {"error", 0xe5484d, 0xe5484d},
    {"error-background", 0xfef1f1, 0x40272b},
};

// QSettings cannot be copied, so returning it by value relies on guaranteed copy elision.
QSettings suiteSettings()
{
    return QSettings(zeb::organization(), zeb::productName());
}

} // namespace

// The application object must exist by now, since its style, font and style sheet are set here.
// With no saved choice toBool() gives false, the light skin.
KSkin::KSkin(QObject *parent)
    : QObject(parent)
    , m_dark(suiteSettings().value(kDarkSetting).toBool())
    , m_iconPaths{kSkinFolder}
{
    QApplication::setStyle("Fusion");
    QFont font = QApplication::font();
    font.setPixelSize(KLiteStyle::dpiScaled(kFontSize));
    QApplication::setFont(font);
    apply();
}

KSkin *KSkin::instance()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // An empty name matches a child of any name, but only direct children count, so a skin must
    // have the application itself as its parent.
    return app ? app->findChild<KSkin *>({}, Qt::FindDirectChildrenOnly) : nullptr;
}

bool KSkin::isDarkSkin() const
{
    return m_dark;
}

void KSkin::setDarkSkin(bool dark)
{
    // Stores the new choice and compares the old one in a single step; an unchanged choice is
    // neither saved nor announced.
    if (std::exchange(m_dark, dark) == dark)
        return;
    suiteSettings().setValue(kDarkSetting, dark);
    apply();
    // Comes after apply(), so that listeners already find the new palette in place.
    emit skinChanged();
}

QString KSkin::name() const
{
    return m_dark ? "dark" : "light";
}

IKResourceLoader *KSkin::getResourceLoader()
{
    return this;
}

void KSkin::addSearchPath(ResourceKind /*kind*/, const QString &path)
{
    if (!m_iconPaths.contains(path))
        m_iconPaths << path;
}

void KSkin::addSubPackage(const QString &name, const QString &directory, const QString &variant)
{
    const QSettings package(QDir(directory).filePath(name + ".skpk"), QSettings::IniFormat);
    // allKeys() gives "group/key", the very form that themeValue() looks up, such as
    // "CommonThemePalette/kd-color-accent". A later package for the same variant replaces equal
    // keys.
    for (const QString &key : package.allKeys())
        m_packageValues[variant].insert(key, package.value(key));
    apply();
}

QVariant KSkin::themeValue(const QString &themeClass, const QString &name) const
{
    const QString key = themeClass + '/' + name;
    // Values for the current skin win over those for both skins. The parameter hides the method
    // name(), hence the this->.
    for (const QString &variant : {this->name(), QString()}) {
        if (QVariant value = m_packageValues[variant].value(key); value.isValid())
            return value;
    }
    // Reached only when no package sets this hint: 1 for dark, 0 for light.
    if (key == "FabelBaseConfig/is-dark-skin")
        return int(m_dark);
    for (const ThemeColor &color : kColors) {
        if (themeClass == kPaletteClass && name == QString(kColorPrefix) + color.name)
            return QColor(m_dark ? color.dark : color.light);
    }
    return {};
}

/// Nothing is cached: an add-on takes its icons along when it is unloaded.
QIcon KSkin::icon(const QString &name) const
{
    // The folder counts before the extension: a .png in an earlier folder wins over a .svg in a
    // later one. The built-in folder comes first.
    for (const QString &folder : m_iconPaths) {
        for (const char *extension : {".svg", ".png"}) {
            if (const QString path = folder + '/' + name + extension; QFile::exists(path))
                return QIcon(path);
        }
    }
    return {};
}

QColor KSkin::color(const QString &name) const
{
    return themeValue(kPaletteClass, kColorPrefix + name).value<QColor>();
}

QPalette KSkin::palette() const
{
    // This constructor derives the remaining roles from the button and window colours; the calls
    // below replace some of them.
    QPalette palette(color("background-top"), color("background-base"));
    palette.setColor(QPalette::Base, color("background-top"));
    palette.setColor(QPalette::AlternateBase, color("background-base"));
    palette.setColor(QPalette::Mid, color("line"));
    palette.setColor(QPalette::Midlight, color("hover"));
    palette.setColor(QPalette::Highlight, color("accent"));
    palette.setColor(QPalette::HighlightedText, color("text-on-accent"));
    palette.setColor(QPalette::Link, color("accent"));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, color("text-primary"));
        // Must follow the line above, which sets the role for all groups, the disabled one
        // included.
        palette.setColor(QPalette::Disabled, role, color("text-disabled"));
    }
    palette.setColor(QPalette::PlaceholderText, color("text-disabled"));
    return palette;
}

QString KSkin::styleSheet() const
{
    QFile file(QDir(kSkinFolder).filePath("widgets.qss"));
    file.open(QIODevice::ReadOnly);
    QString sheet = QString::fromUtf8(file.readAll());

    // Matches a colour such as "@accent" in the first group or a length such as "12dp" in the
    // second.
    const QRegularExpression placeholder(R"(@([a-z-]+)|(\d+)dp)");
    // The match keeps its own copy of the text, so its positions still hold after the replacement.
    // The search resumes where the replacement starts.
    for (auto match = placeholder.match(sheet); match.hasMatch();
         match = placeholder.match(sheet, match.capturedStart())) {
        // In the light skin "@accent" becomes "#2f6be0" unless a package overrides it. A name the
        // theme lacks gives an invalid colour, whose name() is "#000000".
        const QString value =
            match.capturedLength(1) > 0
                ? color(match.captured(1)).name()
                : QString("%1px").arg(KLiteStyle::dpiScaled(match.captured(2).toInt()));
        sheet.replace(match.capturedStart(), match.capturedLength(), value);
    }
    return sheet;
}

void KSkin::apply() const
{
    // Widgets would otherwise keep the palette that the old sheet was laid over.
    qApp->setStyleSheet({});
    QApplication::setPalette(palette());
    qApp->setStyleSheet(styleSheet());
}
