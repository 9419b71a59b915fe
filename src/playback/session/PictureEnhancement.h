#pragma once

#include "settings/PlayerPreferences.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

// Picture enhancement of the session: the shader chain of a mode run inside
// libmpv's renderer with its scaler filters, the shader files copied once
// into a folder of the program's own, and the refusals: never on 4K video (it
// turns itself off when a 4K picture shows up), never in compatibility mode,
// and on a pipeline without hardware acceleration only after it was rebuilt
// for GPU rendering and the video reopened at the same place. Main thread
// only; every step re-checks the session after each wait.
class PictureEnhancement {
public:
    explicit PictureEnhancement(std::shared_ptr<SessionContext> context);

    // Throws on failure (a player other than libmpv's, a chain libmpv did not load).
    QCoro::Task<void> applyEnhancement(EnhanceMode mode, bool notify = true);
    // The viewer's choice in the enhancement menu, in its turn of the
    // pipeline queue (of choices that pile up only the newest runs); reports
    // failures itself.
    QCoro::Task<void> applyEnhanceMode(EnhanceMode mode);
    // Within the caller's turn: true when enhancement may now be applied.
    QCoro::Task<bool> recreatePipelineForEnhancement(EnhanceMode mode);
    QCoro::Task<void> autoDisableEnhanceFor4k();
    // The shader folder with every shader file in it (missing ones copied
    // from the program's assets). Throws when the folder cannot be prepared.
    QCoro::Task<QString> ensureShaderDirectory();

    // Each through the logged calls: they never throw.
    static QCoro::Task<void> clearVideoFilters(std::weak_ptr<SessionContext> context);
    static QCoro::Task<void> applyScalerProfile(std::weak_ptr<SessionContext> context, EnhanceMode mode);
    static QCoro::Task<void> logEnhanceState(std::weak_ptr<SessionContext> context, EnhanceMode mode);

private:
    std::shared_ptr<SessionContext> live() const;
    // Publishes the mode off and says why ("ENHANCE_SKIP ..."); not saved.
    QCoro::Task<void> refuse(QString toast, QString logLine);

    std::weak_ptr<SessionContext> m_context;
    // Once prepared.
    std::optional<QString> m_shaderDir;
    // The number of the viewer's newest choice.
    int m_choiceNumber = 0;
};

} // namespace tavik
