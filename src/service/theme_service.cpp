/*
 * Passes the two theme values through to PrefsService without keeping a copy, and forwards the
 * store's change signals as its own.
 */
#include "theme_service.h"

#include "service/prefs_service.h"

ThemeService::ThemeService(PrefsService *prefs, QObject *parent)
    : QObject(parent), m_prefs(prefs)
{
    connect(m_prefs, &PrefsService::isDarkModeChanged, this, &ThemeService::isDarkModeChanged);
    connect(m_prefs, &PrefsService::themeColorChanged, this, &ThemeService::themeColorChanged);
}

ThemeService::~ThemeService() = default;

bool ThemeService::isDarkMode() const
{
    return m_prefs->isDarkMode();
}

int ThemeService::themeColor() const
{
    return m_prefs->themeColor();
}

void ThemeService::changeDarkMode(bool value)
{
    // The key is written first: applyTheme() is given no value, so it can learn the new one only
    // from the store.
    m_prefs->setIsDarkMode(value);
    apply();
}

void ThemeService::changeThemeColor(int index)
{
    m_prefs->setThemeColor(index);
    apply();
}

void ThemeService::apply() const
{
    m_prefs->applyTheme();
}
