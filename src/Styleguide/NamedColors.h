#pragma once
// The app's named colours, each with a light and a dark variant, and a few colours of the platform
// that views need beside them (label colours, the translucent material). QML reads them through
// Appearance.colors or the Scheme attached property as lower-camel names ("AppForeground" is
// colors.appForeground).
#include <QColor>
#include <QQmlPropertyMap>

#include <array>

namespace Styleguide {

struct NamedColor {
    const char *name;
    QRgb light;
    QRgb dark;
};

// Sized by its entries: adding a colour is one line, with no count to keep in step.
inline constexpr auto namedColors = std::to_array<NamedColor>({
    // The colours of the asset catalogue.
    {"AppBackground", 0xFFFFFFFF, 0xFF0E0E11},
    {"AppForeground", 0xFF111114, 0xFFF2F2F5},
    {"AccentColor", 0xFF2348E0, 0xFF7B96FF},
    {"LaunchImageBackground", 0xFF0B0B12, 0xFF0B0B12},
    {"RoundedRectangleButtonDestructiveBackground", 0xFFFCE8E8, 0xFF3B1719},
    {"SegmentedControlSelectedBackground", 0xFFFFFFFF, 0xFF3A3A41},
    {"BrandBackground", 0xFF2348E0, 0xFF00002E},
    {"BrandForeground", 0xFF0000FF, 0xFFFFF639},
    {"BackgroundCode", 0xFFF3F3F6, 0xFF1B1B21},
    {"TextMessageBot", 0xFF1C1C21, 0xFFE9E9EE},
    {"BackgroundInputDeselected", 0xFFF1F1F4, 0xFF1F1F25},
    {"InputMessageBorder", 0xFFD6D6DD, 0xFF3C3C45},
    {"BackgroundMessageBot", 0xFFF2F2F6, 0xFF1D1D23},
    {"TextMessageUser", 0xFFFFFFFF, 0xFFFFFFFF},
    // The model categories' accents.
    {"AccentQRM35", 0xFF12A06E, 0xFF3DD39A},
    {"AccentQRM4", 0xFF7A45D8, 0xFFA98BFF},
    // The platform's own.
    {"Label", 0xFF000000, 0xFFFFFFFF},
    {"SecondaryLabel", 0x993C3C43, 0x99EBEBF5},
    {"SystemBackground", 0xFFFFFFFF, 0xFF000000},
    {"TertiaryLabel", 0x4D3C3C43, 0x4DEBEBF5},
    {"TertiarySystemBackground", 0xFFFFFFFF, 0xFF2C2C2E},
    // Alerts and sheets, lifted off the dark background.
    {"ElevatedBackground", 0xFFFFFFFF, 0xFF1E1E22},
    {"SystemRed", 0xFFE5352B, 0xFFFF5A4F},
    {"SystemGreen", 0xFF34C759, 0xFF30D158},
    {"SystemGray", 0xFF8E8E93, 0xFF8E8E93},
    {"DarkGray", 0xFF555555, 0xFF555555},
    {"SystemBlue", 0xFF1F6FEB, 0xFF3D8BFF},
    {"UltraThinMaterial", 0x66E6E6EB, 0x662C2C33},
    // The onboarding screen's buttons: a light grey, and the platform's tertiary background in dark.
    {"OnboardingButtonBackground", 0xFFEDEDED, 0xFF2C2C2E},
    // The start-up progress view.
    {"StartupBackground", 0xFF1D1B3A, 0xFF1D1B3A},
});

// The named colour in one scheme; an invalid colour (and a log line) for an unknown name.
QColor namedColor(QStringView name, bool dark);

// The lower-camel key of a name ("AppForeground" gives "appForeground").
QString namedColorKey(const char *name);

// All named colours of one scheme as read-only properties.
class NamedColors final : public QQmlPropertyMap {
    Q_OBJECT

public:
    explicit NamedColors(bool dark, QObject *parent = nullptr);
    bool dark() const { return dark_; }

protected:
    QVariant updateValue(const QString &key, const QVariant &input) override;

private:
    bool dark_;
};

} // namespace Styleguide
