// vmfx-studio: the desktop host. Options open an effect and a clip at start; --edit opens the
// settings window, and --screenshot saves a picture of the screen once the preview shows.
#include "StudioWindow.h"

#include "hostkit/PackageSource.h"
#include "hostkit/PlugInLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
// Parses "WxH" case-insensitively, so "1280X720" also works, and writes both numbers into project
// before checking them. It returns true only when both parts are integers and project.Check()
// reports no problems. For example, "1280x720" splits into "1280" and "720", while "1280x720x1"
// gives three parts and fails before project is touched.
bool ParseSize(const QString& text, studio::ProjectSettings& project) {
    const QStringList parts = text.toLower().split('x');
    bool okW = false, okH = false;
    if (parts.size() != 2)
        return false;
    project.width = parts[0].toInt(&okW);
    project.height = parts[1].toInt(&okH);
    return okW && okH && project.Check().empty();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vantorel"));
    QApplication::setApplicationName(QStringLiteral("vmfx-studio"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Desktop host for VantorelMotionFX: preview, settings window, export."));
    parser.addHelpOption();
    const QCommandLineOption plugIn(
        QStringLiteral("plugin"),
        QStringLiteral("The plug-in module (default: beside the program)."),
        QStringLiteral("file"));
    const QCommandLineOption preset(QStringLiteral("preset"),
                                    QStringLiteral("Start on this preset (id or name)."),
                                    QStringLiteral("preset"));
    const QCommandLineOption package(QStringLiteral("package"),
                                     QStringLiteral("Open this effect package (.pck)."),
                                     QStringLiteral("file"));
    const QCommandLineOption clip(QStringLiteral("clip"),
                                  QStringLiteral("A PNG picture, a folder of PNG frames or a "
                                                 "frame pattern such as title_%04d.png."),
                                  QStringLiteral("path"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Frame size, e.g. 1280x720 (default 1920x1080)."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption frame(QStringLiteral("frame"), QStringLiteral("Start at this frame."),
                                   QStringLiteral("n"));
    const QCommandLineOption edit(QStringLiteral("edit"),
                                  QStringLiteral("Open the effect's settings window at start."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the screen once the preview shows, then quit."),
        QStringLiteral("png"));
    parser.addOptions({plugIn, preset, package, clip, size, frame, edit, screenshot});
    parser.process(app);

    studio::ProjectSettings project;
    // A bad --size stops the program with status 2 before any window is built or shown.
    if (parser.isSet(size) && !ParseSize(parser.value(size), project)) {
        std::fprintf(stderr,
                     "vmfx-studio: --size wants an even width and a height, e.g. 1280x720\n");
        return 2;
    }
    // Without --plugin, the loader's default module path is used.
    const QString plugInPath =
        parser.isSet(plugIn) ? parser.value(plugIn)
                             : QString::fromStdString(hostkit::PlugInLoader::DefaultPlugInPath());
    // The constructor loads the plug-in. Its load errors reach the error handler only once
    // app.exec() runs the event loop.
    studio::StudioWindow window(plugInPath, project);
    window.move(0, 0);
    window.show();

    // Options apply in a fixed order: preset, package, clip, then frame. A --package given
    // together with --preset is therefore applied after the preset, and the seek happens once the
    // chosen clip is in place.
    if (parser.isSet(preset)) {
        // The preset may be given as an id or a name. A negative result means no match; it is
        // reported on stderr and the program goes on with the constructor's starting preset.
        const std::int32_t id = hostkit::PresetIdFromText(parser.value(preset).toStdString());
        if (id < 0)
            std::fprintf(stderr, "vmfx-studio: no preset %s\n", qPrintable(parser.value(preset)));
        else
            window.ApplyPreset(id);
    }
    if (parser.isSet(package))
        window.OpenPackage(parser.value(package));
    if (parser.isSet(clip)) {
        const QString path = parser.value(clip);
        // An existing file whose path has no '%' is taken as a single picture. Anything else, such
        // as a folder or a pattern like title_%04d.png, is passed on as a sequence.
        const bool picture = QFileInfo(path).isFile() && !path.contains('%');
        window.SetClip(
            picture ? studio::ClipSource::Kind::Picture : studio::ClipSource::Kind::Sequence, path);
    }
    if (parser.isSet(frame))
        window.SeekTo(parser.value(frame).toInt());
    if (parser.isSet(edit))
        QTimer::singleShot(0, &window, [&window] { window.EditEffect(); });

    if (parser.isSet(screenshot)) {
        const QString target = parser.value(screenshot);
        // Taken when the newest requested frame is on screen and the windows have settled.
        auto* poll = new QTimer(&window);
        poll->setInterval(100);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, target, &app] {
            const auto shown = window.Shown();
            // A shown frame whose serial is below the newest request is stale. For example, if
            // serial 3 is on screen but the preset, clip and seek raised the request to 5, the
            // poll keeps waiting.
            if (!shown || shown->serial < window.RequestedSerial())
                return;
            poll->stop();
            // After a further 1.5 s for the windows to settle, the whole primary screen is grabbed
            // (window id 0), not just this window, so the settings window is captured too.
            QTimer::singleShot(1500, &window, [target, &app] {
                QScreen* screen = QGuiApplication::primaryScreen();
                const bool saved = screen && screen->grabWindow(0).save(target);
                std::fprintf(stderr,
                             saved ? "vmfx-studio: screenshot %s\n"
                                   : "vmfx-studio: cannot save the screenshot %s\n",
                             qPrintable(target));
                // The exit status is 0 when the picture was saved and 1 otherwise; a missing
                // primary screen counts as a failure.
                app.exit(saved ? 0 : 1);
            });
        });
        poll->start();
    }
    return app.exec();
}
