# The blocking screens and the banner cards.
target_sources(vantrel-scenes PRIVATE BannerScenes.cpp BannerScenes.h)
list(APPEND scene_qml Scenes/Outage.qml Scenes/OutageWithLink.qml Scenes/Sunset.qml Scenes/UnsupportedCountry.qml
                      Scenes/Banners.qml)
