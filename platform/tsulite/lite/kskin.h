#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QVariant>

class IKResourceLoader
{
public:
    enum ResourceKind { Icon = 2 };
    virtual void addSearchPath(ResourceKind kind, const QString &path) = 0;

protected:
    ~IKResourceLoader() = default;
};

/// The look of the whole application, light or dark: palette, style, theme colours and icons. It is
/// a child of the application object, and remembers the choice in the profile.
class KSkin : public QObject, private IKResourceLoader
{
    Q_OBJECT

public:
    explicit KSkin(QObject *parent);

    /// Null when the application has none.
    static KSkin *instance();

    bool isDarkSkin() const;
    void setDarkSkin(bool dark);
    IKResourceLoader *getResourceLoader();
    /// Adds the theme package "<directory>/<name>.skpk", an INI file of colours and hints with
    /// a group for each theme class. `variant` is the skin that it is for, or empty for both.
    void addSubPackage(const QString &name, const QString &directory, const QString &variant);

    /// "light" or "dark".
    QString name() const;
    /// A colour or a hint; invalid when the theme has none of that name.
    QVariant themeValue(const QString &themeClass, const QString &name) const;
    QIcon icon(const QString &name) const;

signals:
    void skinChanged();

private:
    void addSearchPath(ResourceKind kind, const QString &path) override;
    QColor color(const QString &name) const;
    QPalette palette() const;
    QString styleSheet() const;
    void apply() const;

    bool m_dark;
    QStringList m_iconPaths;
    QHash<QString, QVariantHash> m_packageValues; ///< By variant, then by "<class>/<name>".
};
