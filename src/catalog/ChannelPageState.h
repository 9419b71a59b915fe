#pragma once

#include "PageStateObject.h"
#include "ChannelPageController.h"
#include "ChannelFilterLinks.h"
#include "views/VideoView.h"
#include "shell/ShellSlices.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A channel page's state object: owns the page's loader while channel pages
// are shown (another channel is handed to the same loader), turns its state
// into what the page shows and builds the filters the page opens.
class ChannelPageState : public tavik::PageStateObject {
    Q_OBJECT
    QML_ELEMENT
    // The page's inputs from the shell: the page name is the channel's name,
    // the channel id 0 when the shell has none, and the refresh counter.
    Q_PROPERTY(QVariant content READ contentValue WRITE setContentValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged FINAL)
    // A banner with a backdrop: the top block holds the carousel.
    Q_PROPERTY(bool hasCarousel READ hasCarousel NOTIFY contentChanged FINAL)
    Q_PROPERTY(tavik::VideoView firstBanner READ firstBanner NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList carouselBanners READ carouselBanners NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList hot READ hot NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList newest READ newest NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList bestRated READ bestRated NOTIFY contentChanged FINAL)
    // What the quick-filter bar offers.
    Q_PROPERTY(QStringList areas READ areas NOTIFY contentChanged FINAL)
    Q_PROPERTY(QStringList types READ types NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString errorHelpText READ errorHelpText NOTIFY contentChanged FINAL)
public:
    enum Phase { Loading, Content, Empty, Failed };
    Q_ENUM(Phase)

    static constexpr int kCarouselBanners = 5;

    explicit ChannelPageState(QObject *parent = nullptr);
    ~ChannelPageState() override;

    ContentSlice content() const { return m_content; }
    void setContent(const ContentSlice &content);
    // A contentSlice from QML.
    QVariant contentValue() const { return QVariant::fromValue(m_content); }
    void setContentValue(const QVariant &content) { setContent(content.value<ContentSlice>()); }

    Phase phase() const { return m_phase; }
    bool hasCarousel() const { return !m_carousel.isEmpty(); }
    VideoView firstBanner() const { return VideoView{m_carousel.value(0)}; }
    QVariantList carouselBanners() const { return m_carouselViews; }
    QVariantList hot() const { return m_hotViews; }
    QVariantList newest() const { return m_newestViews; }
    QVariantList bestRated() const { return m_bestViews; }
    QStringList areas() const { return m_areas; }
    QStringList types() const { return m_types; }
    QString errorHelpText() const { return m_errorHelpText; }

    Q_INVOKABLE void retry();
    // "查看更多" of the section sorted by `sortKey`.
    Q_INVOKABLE void openSection(const QString &sortKey);
    // The links of the quick-filter bar.
    Q_INVOKABLE void openAllFilters();
    Q_INVOKABLE void openSortLink(const QString &label);
    Q_INVOKABLE void openArea(const QString &area);
    Q_INVOKABLE void openType(const QString &type);

    // Null before set-up.
    ChannelPageController *controller() const { return m_controller; }
    // Runs one turn of the event loop after the page is complete, once the
    // shell has given it its inputs.
    void setUp() override;

signals:
    void inputsChanged();
    void contentChanged();
    // The shell is to show the filter page for the query.
    void openFilter(const tavik::FilterQuery &query);

private:
    void takeState();
    void openChannelFilter(QuickFilterField field, const QString &value);

    ContentSlice m_content;
    ChannelPageController *m_controller = nullptr;

    Phase m_phase = Loading;
    std::optional<ChannelPageData> m_shown;
    QList<VideoInfo> m_carousel;
    QVariantList m_carouselViews;
    QVariantList m_hotViews;
    QVariantList m_newestViews;
    QVariantList m_bestViews;
    QStringList m_areas;
    QStringList m_types;
    QString m_errorHelpText;
};

} // namespace tavik
