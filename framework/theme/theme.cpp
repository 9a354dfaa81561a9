#include "theme.h"

#include "hct.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>

#include <future>
#include <mutex>
#include <optional>

namespace kv {

namespace {

ThemeData schemeOf(QColor seed, ThemeData::Brightness brightness)
{
    const auto p = hct::CorePalette::fromSeed(seed.rgba());
    const bool dark = brightness == ThemeData::Brightness::Dark;
    // Light tones first, dark tones second.
    auto tone = [dark](const hct::TonalPalette &palette, double light, double darkTone) {
        return QColor::fromRgb(palette.tone(dark ? darkTone : light));
    };

    ThemeData t;
    t.brightness = brightness;
    t.seed = seed;
    t.primary = tone(p.primary, 40, 80);
    t.onPrimary = tone(p.primary, 100, 20);
    t.primaryContainer = tone(p.primary, 90, 30);
    t.onPrimaryContainer = tone(p.primary, 10, 90);
    t.secondary = tone(p.secondary, 40, 80);
    t.onSecondary = tone(p.secondary, 100, 20);
    t.secondaryContainer = tone(p.secondary, 90, 30);
    t.onSecondaryContainer = tone(p.secondary, 10, 90);
    t.tertiary = tone(p.tertiary, 40, 80);
    t.onTertiary = tone(p.tertiary, 100, 20);
    t.tertiaryContainer = tone(p.tertiary, 90, 30);
    t.onTertiaryContainer = tone(p.tertiary, 10, 90);
    t.error = tone(p.error, 40, 80);
    t.onError = tone(p.error, 100, 20);
    t.errorContainer = tone(p.error, 90, 30);
    t.onErrorContainer = tone(p.error, 10, 90);
    t.background = tone(p.neutral, 99, 10);
    t.onBackground = tone(p.neutral, 10, 90);
    t.surface = tone(p.neutral, 99, 10);
    t.onSurface = tone(p.neutral, 10, 90);
    t.surfaceVariant = tone(p.neutralVariant, 90, 30);
    t.onSurfaceVariant = tone(p.neutralVariant, 30, 80);
    t.outline = tone(p.neutralVariant, 50, 60);
    t.outlineVariant = tone(p.neutralVariant, 80, 30);
    t.shadow = tone(p.neutral, 0, 0);
    t.scrim = tone(p.neutral, 0, 0);
    t.inverseSurface = tone(p.neutral, 20, 90);
    t.onInverseSurface = tone(p.neutral, 95, 20);
    t.inversePrimary = tone(p.primary, 80, 40);
    t.surfaceTint = t.primary;
    return t;
}

} // namespace

ThemeData ThemeData::fromSeed(QColor seed, Brightness brightness, const QString &fontFamily)
{
    // The colour maths costs milliseconds per scheme, and start-up alone asks for the same
    // seed's schemes several times; a program sees a handful of seeds. A scheme is computed
    // once: a caller asking for one being computed on another thread waits for it. Never
    // destroyed, as a thread may still be computing while the process exits.
    static auto *lock = new std::mutex;
    static auto *schemes = new QHash<quint64, std::shared_future<ThemeData>>;
    const quint64 key = (quint64(seed.rgba()) << 1) | (brightness == Brightness::Dark ? 1 : 0);
    std::shared_future<ThemeData> scheme;
    std::optional<std::promise<ThemeData>> computing;
    {
        std::lock_guard guard(*lock);
        const auto it = schemes->constFind(key);
        if (it != schemes->cend()) {
            scheme = *it;
        } else {
            computing.emplace();
            scheme = computing->get_future().share();
            schemes->insert(key, scheme);
        }
    }
    if (computing)
        computing->set_value(schemeOf(seed, brightness));
    ThemeData t = scheme.get();
    t.fontFamily = fontFamily;
    return t;
}

QString chineseFontFamily()
{
#ifdef _WIN32
    const QStringList preferred{QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei")};
#else
    const QStringList preferred{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                                QStringLiteral("WenQuanYi Micro Hei")};
#endif
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return preferred.first();
    const QStringList families = QFontDatabase::families();
    for (const auto &name : preferred) {
        if (families.contains(name))
            return name;
    }
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QString() : chinese.first();
}

Theme::Theme() = default;

const ThemeData &Theme::current() const
{
    // Built on first read: the application sets its own theme before anything reads one.
    if (!m_current)
        m_current = ThemeData::fromSeed(QColor(0xFF5E35B1), ThemeData::Brightness::Light);
    return *m_current;
}

Theme &Theme::instance()
{
    static Theme *theme = new Theme; // lives as long as the process, shared with every engine
    return *theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *theme = &instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void Theme::setCurrent(const ThemeData &theme)
{
    if (m_current && theme == *m_current)
        return;
    m_current = theme;
    applyFont(theme.fontFamily);
    Q_EMIT currentChanged();
}

QFont Theme::font()
{
    // Only the capitalization is set; everything else is inherited as before.
    QFont font;
    font.setCapitalization(QFont::MixedCase);
    return font;
}

void Theme::applyFont(const QString &family)
{
    // The application font is where every Text and every control without a font of its
    // own takes its family from; the Material style copies it when it starts.
    if (family.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QFont font = QGuiApplication::font();
    if (font.families() == QStringList{family})
        return;
    font.setFamilies({family});
    QGuiApplication::setFont(font);
}

} // namespace kv
