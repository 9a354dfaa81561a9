#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class PrefsService;

// Dark mode and the theme colour: the stored keys `isDarkMode` and `themeColor`, and the
// application's current theme built from them. Every screen that shows or changes either
// goes through here.
class ThemeService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by PrefsService")

    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY isDarkModeChanged)
    Q_PROPERTY(int themeColor READ themeColor NOTIFY themeColorChanged)

public:
    explicit ThemeService(PrefsService *prefs, QObject *parent = nullptr);
    ~ThemeService() override;

    bool isDarkMode() const;
    int themeColor() const;
    // Each writes its key and makes the matching theme current; neither saves the store.
    void changeDarkMode(bool value);
    void changeThemeColor(int index);
    // Makes the dark theme current when dark mode is on, else the light one.
    void apply() const;

Q_SIGNALS:
    void isDarkModeChanged();
    void themeColorChanged();

private:
    PrefsService *m_prefs;
};
