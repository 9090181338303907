#include "import/DiarioWal.h"

#include "base/FicheroRegular.h"
#include "base/TextoCitado.h"
#include "base/TextoPropio.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <array>

namespace slx::fusion {

namespace {

constexpr quint32 kMagia = 0x377f0682; // the low bit: checksum words big-endian
constexpr quint32 kVersion = 3007000;
constexpr qint64 kCabecera = 32;
constexpr qint64 kCabeceraTrama = 24;
constexpr quint32 kPaginaMinima = 512;
constexpr quint32 kPaginaMaxima = 65536;

quint32 u32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 palabra(const uchar *p, bool grande)
{
    return grande ? u32(p) : (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

// SQLite's checksum of the log: the bytes as 32-bit words, two at a time, running on from s.
void suma(std::array<quint32, 2> &s, const uchar *p, qint64 n, bool grande)
{
    for (qint64 i = 0; i + 8 <= n; i += 8) {
        s[0] += palabra(p + i, grande) + s[1];
        s[1] += palabra(p + i + 4, grande) + s[0];
    }
}

// Reads exactly n bytes at offset into buffer; false when the device gives fewer.
bool leeEn(QIODevice &d, qint64 offset, uchar *buffer, qint64 n)
{
    if (!d.seek(offset))
        return false;
    qint64 hecho = 0;
    while (hecho < n) {
        const qint64 r = d.read(reinterpret_cast<char *>(buffer) + hecho, n - hecho);
        if (r <= 0)
            return false;
        hecho += r;
    }
    return true;
}

} // namespace

LecturaDiario leeDiarioWal(QIODevice &diario)
{
    LecturaDiario l;
    const qint64 tamano = diario.size();
    if (tamano <= 0)
        return l;
    l.estado = LecturaDiario::Estado::Ajeno;
    std::array<uchar, kCabecera> cabecera{};
    if (tamano < kCabecera || !leeEn(diario, 0, cabecera.data(), kCabecera))
        return l;
    const quint32 magia = u32(&cabecera[0]);
    const quint32 pagina = u32(&cabecera[8]);
    if ((magia & ~1u) != kMagia || pagina < kPaginaMinima || pagina > kPaginaMaxima || (pagina & (pagina - 1)) != 0)
        return l;
    const bool grande = (magia & 1u) != 0;
    std::array<quint32, 2> cadena{0, 0};
    suma(cadena, cabecera.data(), kCabecera - 8, grande);
    if (cadena[0] != u32(&cabecera[24]) || cadena[1] != u32(&cabecera[28]))
        return l;
    // A version SQLite does not know: it refuses to open the file at all.
    if (u32(&cabecera[4]) != kVersion)
        return l;
    l.estado = LecturaDiario::Estado::Entero;
    l.tamanoPagina = pagina;
    const quint32 sal1 = u32(&cabecera[16]);
    const quint32 sal2 = u32(&cabecera[20]);

    // The run of valid frames from the start, as SQLite replays it, up to its last commit
    // frame; past that frame, those of the current generation it leaves. `cadena` is the
    // running checksum through the last frame known to be of the current generation, while
    // `enCadena` holds.
    const qint64 trama = kCabeceraTrama + pagina;
    QByteArray buffer(trama, Qt::Uninitialized);
    auto *t = reinterpret_cast<uchar *>(buffer.data());
    bool enRacha = true;
    bool enCadena = true;
    qint64 validas = 0;
    const auto finRacha = [&] {
        // The valid frames after the last commit frame carry the header's salts.
        enRacha = false;
        l.tramasPerdidas = validas - l.tramasLeidas;
    };
    for (qint64 o = kCabecera; o < tamano; o += trama) {
        const qint64 hay = qMin(trama, tamano - o);
        if (!leeEn(diario, o, t, hay)) {
            if (enRacha)
                finRacha();
            ++l.tramasPerdidas;
            break;
        }
        const bool conSal1 = hay >= 12 && u32(t + 8) == sal1;
        const bool conSal2 = hay >= 16 && u32(t + 12) == sal2;
        // Whether the frame's checksum runs on from the chain: the checksum covers the frame's
        // first 8 bytes and its page, not its salts.
        bool sigue = false;
        std::array<quint32, 2> s = cadena;
        if (hay == trama && enCadena) {
            suma(s, t, 8, grande);
            suma(s, t + kCabeceraTrama, pagina, grande);
            sigue = s[0] == u32(t + 16) && s[1] == u32(t + 20);
        }
        if (enRacha) {
            if (conSal1 && conSal2 && u32(t) != 0 && sigue) {
                cadena = s;
                ++validas;
                if (u32(t + 4) != 0)
                    l.tramasLeidas = validas;
                continue;
            }
            finRacha();
        }
        // Past the run: a frame that carries a salt of the header (one bit of a salt may be
        // what broke it) or whose checksum runs on from the chain (its salts may be what is
        // damaged) is of the current generation; a frame cut so short that its salts are not
        // there cannot be told from one. A frame of an older generation is neither, and ends
        // the chain.
        if (!(hay < 12 || conSal1 || conSal2 || sigue)) {
            enCadena = false;
            continue;
        }
        ++l.tramasPerdidas;
        // The chain runs on from the checksum the frame holds, as its page may be what is
        // damaged (a frame cut short is the log's last).
        enCadena = hay == trama;
        if (enCadena)
            cadena = {u32(t + 16), u32(t + 20)};
    }
    if (enRacha)
        finRacha();
    if (l.tramasPerdidas > 0)
        l.estado = LecturaDiario::Estado::Danado;
    return l;
}

LecturaDiario leeDiarioWalDe(const QString &base)
{
    const QString log = base + QStringLiteral("-wal");
    const QFileInfo info(log);
    if (!info.exists() && !info.isSymLink())
        return LecturaDiario();
    if (info.isFile() && info.size() == 0)
        return LecturaDiario();
    // Anything else under the log's name that cannot be read as one (a folder, a pipe, a
    // file the user may not read, the program's own log) is no log of the file's.
    LecturaDiario ajeno;
    ajeno.estado = LecturaDiario::Estado::Ajeno;
    QFile f;
    if (!rehusaBaseDatosDelPrograma(log) || !abreFicheroRegular(f, log))
        return ajeno;
    return leeDiarioWal(f);
}

QString LecturaDiario::dano(const QString &nombre) const
{
    switch (estado) {
    case Estado::SinDiario:
    case Estado::Entero: return QString();
    case Estado::Ajeno:
        return TextoPropio("the log %1 beside it is not a write-ahead log SQLite reads: nothing of it was merged")
            .arg(citaValor(nombre));
    case Estado::Danado: break;
    }
    return TextoPropio("the log %1 beside it holds %2 pages that SQLite does not read (a damaged or unfinished "
                       "write): the rows they hold were not merged")
        .arg(citaValor(nombre), numeroAgrupado(tramasPerdidas));
}

} // namespace slx::fusion
