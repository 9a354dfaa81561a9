#pragma once

// The application's theme: Material 3 colour roles, brightness and font family
// (kv::ThemeData), and the one current theme every view binds to (the QML singleton Theme,
// kv::Theme::instance() in C++).
//
//   Rectangle { color: Theme.current.surface }
//   Text { color: Theme.current.onSurface; font.family: Theme.current.fontFamily }

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kv {

class ThemeData
{
    Q_GADGET
    QML_VALUE_TYPE(themeData)

    Q_PROPERTY(Brightness brightness MEMBER brightness)
    Q_PROPERTY(bool dark READ isDark)
    Q_PROPERTY(QColor seed MEMBER seed)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)

public:
    enum class Brightness { Light, Dark };
    Q_ENUM(Brightness)

    // The tonal scheme of a seed colour for the given brightness.
    static ThemeData fromSeed(QColor seed, Brightness brightness, const QString &fontFamily = {});

    bool isDark() const { return brightness == Brightness::Dark; }

    Brightness brightness{Brightness::Light};
    QColor seed;
    QString fontFamily;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    friend bool operator==(const ThemeData &, const ThemeData &) = default;
};

// The family of the system's Chinese UI font (Microsoft YaHei on Windows, Noto Sans CJK
// elsewhere), or "" when no such font is installed.
QString chineseFontFamily();

class Theme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(kv::ThemeData current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY currentChanged)
    // The font the page tree and the popups start from: texts as written. The style's own
    // button, tab and tool bar fonts are in capitals.
    Q_PROPERTY(QFont font READ font CONSTANT)

public:
    static Theme &instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    const ThemeData &current() const;
    void setCurrent(const ThemeData &theme);
    bool isDark() const { return current().isDark(); }
    static QFont font();
    // Gives the application font that family (nothing without an application object).
    static void applyFont(const QString &family);

Q_SIGNALS:
    void currentChanged();

private:
    Theme();
    mutable std::optional<ThemeData> m_current;
};

} // namespace kv
