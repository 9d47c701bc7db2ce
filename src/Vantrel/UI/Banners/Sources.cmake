# The banners and their card: append to vantrel_sources (C++) and vantrel_qml (QML).
list(APPEND vantrel_sources UI/Banners/Banner.cpp UI/Banners/Banner.h UI/Banners/BannerBuilders.cpp
                            UI/Banners/BannerBuilders.h UI/Banners/Throttle.h UI/Banners/BannerManager.cpp
                            UI/Banners/BannerManager.h UI/Banners/BannerSources.cpp UI/Banners/BannerSources.h
                            UI/Banners/WaveformSamples.cpp UI/Banners/WaveformSamples.h UI/Banners/BannerCardModel.cpp
                            UI/Banners/BannerCardModel.h)
list(APPEND vantrel_qml UI/Banners/BannerCard.qml)
