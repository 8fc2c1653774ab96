#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

/// A configured plug-in. Its library may have two C exports:
///
///     void PluginLoaded();                         called once, when it has been loaded
///     void RunPlugin(const QVariantMap &params);   called by KPluginManager::runPlugin
class KPlugin : public QObject
{
    Q_OBJECT

public:
    /// From "plugin.ini" in the plug-in's folder.
    struct Attribute
    {
        QString featureList;
    };

    KPlugin(QString name, QObject *parent);

    bool load(int flags, int mode);
    bool getLocalAttr(Attribute &attribute) const;

private:
    QString m_name;
    bool m_loaded = false;
};

/// Finds, loads and runs the sibling plug-ins, and knows the objects that they register.
class KPluginManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Null when the application has none.
    static KPluginManager *getInstance();

    /// Null unless the plug-in is configured.
    KPlugin *getPlugin(const QString &name);
    QString getPluginPath(const QString &name, bool installedOnly) const;
    /// The folder of the plug-in's pages.
    QString getPluginResourcePath(const QString &name, bool installedOnly) const;
    /// Noted in "logs/shell.jsonl" as "runPlugin", with the "name" and the "params".
    bool runPlugin(const QString &name, const QVariantMap &params);

    /// The manager becomes the object's parent.
    void registerPluginInstanceObject(const QString &name, QObject *object);
    QObject *getPluginInstanceObject(const QString &name) const;

signals:
    void pluginInstanceObjectRegisted(const QString &name);

private:
    QHash<QString, KPlugin *> m_plugins;
    QHash<QString, QPointer<QObject>> m_instanceObjects;
};

/// Loads plug-in libraries by name.
class KLibraries
{
public:
    static KLibraries *getInstance();
    bool load(const QString &name, const QString &product);
};
