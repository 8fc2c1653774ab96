#pragma once

#include <QColor>
#include <QObject>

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
class KSkin : public QObject
{
    Q_OBJECT

public:
    explicit KSkin(QObject *parent);

    /// Null when the application has none.
    static KSkin *instance();

    bool isDarkSkin() const;
    void setDarkSkin(bool dark);
    IKResourceLoader *getResourceLoader();
    /// Adds the theme package "<directory>/<name>.skpk", an INI file of colours and hints.
    void addSubPackage(const QString &name, const QString &directory, const QString &variant);

signals:
    void skinChanged();
};
