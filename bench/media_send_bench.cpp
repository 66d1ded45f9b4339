// Sending photos, measured against bare decodes of the same photo in the same run:
// - the peak resident memory while an album of ten 24-megapixel photos is picked, compressed,
//   uploaded from the tray to the stand-in server and sent until the server holds all ten
//   messages, against the peak while one such photo is decoded whole at full resolution (the
//   memory of one decoded picture);
// - the wall time of picking and compressing one such photo (scaled decode, main and thumbnail
//   JPEGs, both written into the media folder) against a bare decode of it at the main image's
//   size through the same reader.
// The stand-in server is part of this process, so what it keeps of the uploads counts too.

#include "await_task.h"
#include "fake_file_dialogs.h"
#include "features/media/drafts/media_draft_controller.h"
#include "features/media/media_picker.h"
#include "features/media/media_storage.h"
#include "features/media/photo_encoder.h"
#include "generated_media.h"
#include "ram_folder.h"
#include "ratio_reporter.h"
#include "sync_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace veltro::bench {

namespace {

constexpr QSize kPhoto{6000, 4000};  // 24 megapixels
constexpr int kAlbum = 10;
constexpr int kTimeoutMs = 300'000;
constexpr double kMegabyte = 1024.0 * 1024.0;

struct Figures {
    double albumPeakBytes = 0, decodedPeakBytes = 0;
};
Figures figures;

// The photos every benchmark uses, made once.
struct Photos {
    QTemporaryDir dir{ramFolderTemplate()};
    QStringList album;
    Photos() {
        const QString first = dir.filePath(QStringLiteral("photo0.jpg"));
        if (!test::makePicture(first, kPhoto)) throw std::runtime_error("cannot make the photo");
        album << first;
        for (int i = 1; i < kAlbum; ++i) {
            const QString copy = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile::copy(first, copy);
            album << copy;
        }
    }
};
Photos& photos() {
    static Photos made;
    return made;
}

// The kernel's peak resident size is set back to the current one, so that the next peak is
// the work's.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        throw std::runtime_error("cannot reset the peak");
}
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
// How far the peak rose above the resident size at `reset`.
struct PeakWatch {
    qint64 start = 0;
    PeakWatch() {
        resetPeak();
        start = statusBytes("VmRSS:");
    }
    double rise() const { return double(statusBytes("VmHWM:") - start); }
};

void BM_AlbumOfTenSent(benchmark::State& state) {
    const QStringList album = photos().album;
    server::StandInServer server;
    if (!server.start()) {
        state.SkipWithError("no server");
        return;
    }
    test::SyncClient me(server, QStringLiteral("ann"));
    test::SyncClient peer(server, QStringLiteral("bob"));
    const QString chatId =
        test::awaitTask(me.chats->createGroup({peer.account.id}, QStringLiteral("A"))).id;
    me.makeSync();
    QTemporaryDir media(ramFolderTemplate());
    test::FakeFileDialogs dialogs;
    dialogs.answers = album;
    MediaPicker picker(&dialogs, std::make_shared<IoMediaStorage>(media.path()));
    auto uploads = std::shared_ptr<UploadService>(me.uploads.get(), [](UploadService*) {});
    for (auto _ : state) {
        const PeakWatch peak;
        QElapsedTimer wall;
        wall.start();
        const QList<PickedMedia> picked =
            test::awaitTask(picker.pickMultipleMedia(), kTimeoutMs).items;
        MediaDraftController tray(uploads);
        tray.addAll(picked);
        const auto allReady = [&] {
            return std::all_of(
                tray.items().begin(), tray.items().end(),
                [](const DraftAttachment& item) { return item.status == DraftStatus::ready; });
        };
        if (!QTest::qWaitFor(allReady, kTimeoutMs)) {
            state.SkipWithError("the tray did not upload");
            return;
        }
        QList<AlbumItem> items;
        for (const DraftAttachment& item : tray.items())
            items.append(AlbumItem{item.media, item.attachmentId});
        tray.clear();
        test::awaitTask(me.sync->sendAlbum(chatId, items, QStringLiteral("album")), kTimeoutMs);
        const auto arrived = [&] { return test::awaitTask(me.store->pendingOutbox()).isEmpty(); };
        if (!QTest::qWaitFor(arrived, kTimeoutMs) || me.serverMessages(chatId).size() < kAlbum) {
            state.SkipWithError("the album did not arrive");
            return;
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        figures.albumPeakBytes = peak.rise();
    }
    test::awaitTask(me.sync->dispose());
    state.counters["peak_rise_mb"] = figures.albumPeakBytes / kMegabyte;
}

void BM_OnePhotoDecodedWhole(benchmark::State& state) {
    const QString path = photos().album.first();
    for (auto _ : state) {
        const PeakWatch peak;
        QImageReader reader(path);
        const QImage decoded = reader.read();
        if (decoded.size() != kPhoto) {
            state.SkipWithError("not decoded");
            return;
        }
        figures.decodedPeakBytes = peak.rise();
        benchmark::DoNotOptimize(decoded.constBits());
    }
    state.counters["peak_rise_mb"] = figures.decodedPeakBytes / kMegabyte;
}

void BM_PickAndCompressOnePhoto(benchmark::State& state) {
    QTemporaryDir media(ramFolderTemplate());
    const QString path = photos().album.first();
    MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media.path()));
    for (auto _ : state) {
        const PickedMedia picked = test::awaitTask(picker.processImage(path), kTimeoutMs);
        if (picked.width != 2560) state.SkipWithError("not compressed");
    }
}

void BM_BareScaledDecode(benchmark::State& state) {
    const QString path = photos().album.first();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setScaledSize(fittedSize(reader.size(), 2560));
        const QImage decoded = reader.read();
        if (decoded.width() != 2560) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(decoded.constBits());
    }
}

// The memory figures need one round each; the times are medians of repetitions.
BENCHMARK(BM_OnePhotoDecodedWhole)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AlbumOfTenSent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BareScaledDecode)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3);
BENCHMARK(BM_PickAndCompressOnePhoto)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3);

}  // namespace

}  // namespace veltro::bench

int main(int argc, char** argv) {
    using namespace veltro::bench;
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "media send bench: %s\n", error.what());
        return 1;
    }
    printRatio("album_of_ten_24mp_photos_peak_memory_vs_one_decoded_photo", figures.albumPeakBytes,
               figures.decodedPeakBytes, "target <= 3");
    reporter.printRatio("pick_and_compress_one_24mp_photo_vs_bare_scaled_decode",
                        "BM_PickAndCompressOnePhoto", "BM_BareScaledDecode", "target <= 1.5");
    benchmark::Shutdown();
    return exitCode();
}
