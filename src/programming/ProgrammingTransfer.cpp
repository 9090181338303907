/*
 * Moves the programming block over an open device session. A read sends the request frame, waits
 * for an answer of the firmware's length and decodes it. A write encodes the sheet, sends it paced
 * and waits for one reply byte. Every failure returns as a Resultado, and nothing is sent when
 * encoding fails.
 */
#include "programming/ProgrammingTransfer.h"

#include "link/DeviceSession.h"
#include "link/LinkTimings.h"
#include "programming/ProgrammingBlock.h"
#include "programming/ProgrammingExchange.h"

namespace slx {

ProgrammingTransfer::ProgrammingTransfer(DeviceSession &session)
    : m_session(session)
{
}

void ProgrammingTransfer::DemanaProgramacio()
{
    m_session.sendRequest(tramaDemanaProgramacio());
}

Resultado<ProgramacioRebuda> ProgrammingTransfer::RecibirProgramacion(const QString &version)
{
    // The receiver reports an answer shorter than the firmware's block as a bad frame.
    const ReceivedFrame respuesta = m_session.receive(longitudRespuestaProgramacio(version));
    if (!respuesta.received())
        return fallo(respuesta.texto());
    std::optional<ProgramacioRebuda> copia = DecodificaProgramacio(respuesta.span(), version);
    // An answer that arrived but did not decode gives text 0 rather than a receiver text.
    if (!copia)
        return fallo(0);
    return std::move(*copia);
}

Resultado<ProgramacioRebuda> ProgrammingTransfer::lee(const QString &version)
{
    DemanaProgramacio();
    return RecibirProgramacion(version);
}

Resultado<quint8> ProgrammingTransfer::EnviarProgramacion(const FitxaProgramacio &fitxa, const QString &versionAparato,
                                                          const QDateTime &reloj)
{
    const Resultado<QByteArray> trama = TramaEnviaProgramacio(fitxa, versionAparato, reloj);
    if (!trama)
        return fallo(trama.error());
    // A failed paced send and a missing reply byte both give kEscrituraSinRespuesta; only a byte
    // received in time reaches resultadoEscritura.
    if (!m_session.sendPaced(*trama, linkTimings().pausaEscrituraMs))
        return kEscrituraSinRespuesta;
    const ByteResult r = m_session.waitByte(linkTimings().respuestaEscrituraMs);
    if (r.outcome != ByteResult::Byte)
        return kEscrituraSinRespuesta;
    return resultadoEscritura(QByteArray(1, static_cast<char>(r.byte)));
}

} // namespace slx
