// Debian's only AAC encoder for GStreamer (libav's) is registered with no rank, and Qt
// Multimedia lists only ranked encoders, so it would report AAC (voice messages) as
// impossible to record. This gives it the lowest rank when the module is loaded, before
// anything (the media plugin, the calls) starts GStreamer, which reads the setting once; a
// better encoder installed on the machine still wins.

#include <QByteArray>
#include <QtGlobal>

namespace {

void rankTheAacEncoder()
{
    QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (ranks.contains("avenc_aac"))
        return;
    if (!ranks.isEmpty())
        ranks += ',';
    ranks += "avenc_aac:MARGINAL";
    qputenv("GST_PLUGIN_FEATURE_RANK", ranks);
}
Q_CONSTRUCTOR_FUNCTION(rankTheAacEncoder)

} // namespace
