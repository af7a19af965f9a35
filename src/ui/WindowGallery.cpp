/*
 * Renders the program's windows offscreen into PNG files. A silent prompter is installed so that
 * no dialog blocks. The collection, edition, clock and exchanger singletons are then created over
 * the data root, and each window is shown on chosen data, given a few event passes, captured with
 * ShapedShot and saved. CutToShape clears the pixels outside a region. ShapedShot renders a widget
 * and decides which outline to cut to. DestroyProcessObjects runs on both the success path and the
 * exception path.
 */
#include "WindowGallery.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKClosetTable.h"
#include "CFNKDiaryDlg.h"
#include "CFNKDiaryMessageDlg.h"
#include "CFNKDiaryTable.h"
#include "CFNKMovieImageService.h"
#include "CFNKSaveDateDlg.h"
#include "SaveDateChoice.h"
#include "UserPrompter.h"

#include "collection/CFNKCategory.h"
#include "collection/CFNKCollection.h"
#include "collection/CollectionEnvironment.h"
#include "collection/StdFileService.h"
#include "data/CFNKEdition.h"
#include "data/DataPaths.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CalendarMath.h"
#include "logic/ClockModeSource.h"
#include "logic/ProcessTeardown.h"
#include "logic/ProgramClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

namespace fnk::ui {

namespace {

/// Answers every question silently: the gallery never waits for a user.
class SilentPrompter : public UserPrompter {
public:
    // Answering 2 declines every question as CANCEL would.
    int ShowMessage(QWidget*, int, MessageForm, const QString&) override { return 2; }
    void ShowText(QWidget*, const QString&) override {}
    std::optional<SaveDateChoice::Selection> AskSaveDate(QWidget*, bool, SaveDateChoice::Selection) override
    {
        // Nothing stands for a cancelled save-date dialog.
        return std::nullopt;
    }
    QString ChooseTradeFile(QWidget*) override { return {}; }
};

class PrompterScope {
public:
    // Installs the prompter for the object's life. The destructor goes back to the dialogs rather
    // than to any earlier prompter. Declared outside the try block, it stays in place for every
    // window and is removed on any return.
    explicit PrompterScope(UserPrompter* prompter) { UserPrompter::Set(prompter); }
    ~PrompterScope() { UserPrompter::Set(nullptr); }
};

void Settle()
{
    // A fixed three passes let posted layout and paint events run before a capture; it does not
    // wait until the queue is idle.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

bool CopyIfPresent(const QString& from, const QString& to)
{
    // A missing source counts as success, so a data root without one of the index files still
    // works; only a failing copy is an error.
    if (!QFile::exists(from))
        return true;
    return QFile::copy(from, to);
}

} // namespace

QImage CutToShape(QImage image, const QRegion& shape)
{
    // Premultiplied ARGB is needed so that cleared pixels can hold alpha zero.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal ratio = image.devicePixelRatio();
    // The painter works in window pixels on a picture of a higher ratio, so
    // the outline is scaled with the picture (exactly, at whole ratios).
    const QRect bounds(QPoint(0, 0), (QSizeF(image.size()) / ratio).toSize());
    // With a 400 by 300 picture at ratio 2, bounds is 200 by 150, and the painter's scaling maps
    // it back onto all 400 by 300 pixels.
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // In Clear mode with the clip set to bounds minus the shape, only the pixels outside the shape
    // become transparent; those inside keep their drawing.
    p.setClipRegion(QRegion(bounds).subtracted(shape));
    p.fillRect(bounds, Qt::transparent);
    p.end();
    return image;
}

QImage ShapedShot(QWidget& widget, const QRegion& shape)
{
    const qreal ratio = widget.devicePixelRatioF();
    // The image is sized in device pixels and tagged with the ratio so render draws at the
    // screen's resolution. Filling with transparent first keeps anything the widget does not paint
    // clear.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // An explicit shape wins, then the widget's mask; an unmasked widget keeps its whole
    // rectangle, so nothing is cut away.
    const QRegion outline = !shape.isEmpty() ? shape : (widget.mask().isEmpty() ? QRegion(widget.rect()) : widget.mask());
    return CutToShape(std::move(image), outline);
}

QStringList WriteWindowGallery(const QString& dataRoot, const QString& outDir, QString* error)
{
    QStringList written;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return written;
    };
    if (!QDir().mkpath(outDir))
        return fail(QStringLiteral("cannot make %1").arg(outDir));
    // QTemporaryDir removes the scratch folder and the copies in it when the function returns.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("cannot make a scratch folder"));

    fnk::DataRoots roots;
    roots.dataRoot = dataRoot.toStdString();
    // Desktop and temporary folders point into the scratch folder, so the paths built from them
    // stay out of the user's folders.
    roots.desktopDir = scratch.filePath(QStringLiteral("desktop")).toStdString();
    fnk::DataPaths paths = fnk::MakeDataPaths(roots);
    paths.tempFolder = scratch.filePath(QStringLiteral("tmp")).toStdString();

    CollectionPaths library = CollectionPaths::FromDataRoot(dataRoot.toStdString());
    const QString diaryIndex = scratch.filePath(QStringLiteral("diaryindex"));
    const QString categoryIndex = scratch.filePath(QStringLiteral("categoryindex"));
    const QString sheetInfo = scratch.filePath(QStringLiteral("sheetinfo"));
    if (!CopyIfPresent(QString::fromStdString(library.diaryIndexFile), diaryIndex) ||
        !CopyIfPresent(QString::fromStdString(library.categoryIndexFile), categoryIndex) ||
        !CopyIfPresent(QString::fromStdString(library.sheetInfoFile), sheetInfo))
        return fail(QStringLiteral("cannot copy the index files of %1").arg(dataRoot));
    // Only these three library paths are redirected to the copies.
    library.diaryIndexFile = diaryIndex.toStdString();
    library.categoryIndexFile = categoryIndex.toStdString();
    library.sheetInfoFile = sheetInfo.toStdString();

    StdFileService files;
    fnk::swf::CFNKMovieImageService images;
    SilentPrompter prompter;
    PrompterScope prompterScope(&prompter);
    try {
        CollectionEnvironment::SetPaths(library);
        CollectionEnvironment::SetFileService(&files);
        CollectionEnvironment::SetImageService(&images);
        CFNKEdition::Create(paths.editionFile);
        // The filter asks the edition on each call, so it is set after CFNKEdition::Create.
        CollectionEnvironment::SetMonthFilter([](int32_t key) { return CFNKEdition::Get().IsMonthInPeriod(key); });
        ProgramClock::Create(&ClockModeSource::Current);
        CFNKCollection& collection = CFNKCollection::Create();
        CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Create({paths.freePackage, paths.tradeFile});
        CFNKDiaryController diaryController(messanger);
        CFNKClosetController closetController;

        const auto& index = collection.Diary().Index();
        // Throwing here sends the run to the catch, which tears the process objects down and
        // reports the message.
        if (index.empty())
            throw std::runtime_error("the diary keeps no day");
        // The month with the most kept days, and its latest day.
        std::map<int, int> perMonth;
        // Keys are yyyymmdd, so date / 100 is yyyymm: 20240301, 20240315 and 20240402 count 2 for
        // 202403 and 1 for 202404. With a strict less-than, max_element keeps the first of equal
        // counts, which is the smallest month in the ordered map.
        for (const auto& [date, entry] : index)
            ++perMonth[date / 100];
        const int month = std::max_element(perMonth.begin(), perMonth.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
        int latest = 0;
        // Each date of that month overwrites latest, so it ends as the last one visited in the
        // index's order.
        for (const auto& [date, entry] : index)
            if (date / 100 == month)
                latest = date;

        // A failed write throws, so the catch returns the names saved before it along with the
        // reason.
        auto save = [&](const QString& name, const QImage& image) {
            const QString path = QDir(outDir).filePath(name);
            if (!image.save(path, "PNG"))
                throw std::runtime_error("cannot write " + path.toStdString());
            written << name;
        };

        {
            CFNKCalendarDlg calendar(paths, nullptr);
            CFNKDiaryDlg diary;
            // Both windows observe all three subjects, so the ShowDay and ShowMonth calls below
            // reach them.
            for (CFNKSubject* subject : {static_cast<CFNKSubject*>(&messanger), static_cast<CFNKSubject*>(&diaryController),
                                         static_cast<CFNKSubject*>(&closetController)}) {
                subject->AddObserver(&calendar);
                subject->AddObserver(&diary);
            }
            // 20240315 becomes ShowDay(2024, 3, 15).
            messanger.ShowDay(latest / 10000, latest / 100 % 100, latest % 100);
            calendar.show();
            Settle();
            save(QStringLiteral("calendar.png"), ShapedShot(calendar));

            diaryController.ShowMonth(latest / 10000, latest / 100 % 100);
            Settle();
            save(QStringLiteral("diary.png"), ShapedShot(diary));

            // The balloon over the latest day, with that day's message.
            CFNKDiaryMessageDlg balloon;
            const auto& cell = diary.Grid()->CellAt(fnk::DiaryCellIndex(latest / 10000, latest / 100 % 100, latest % 100));
            QString text = QString::fromStdString(cell.message);
            {
                // The message bytes are read as CP932 when Qt has that codec; otherwise the UTF-8
                // reading from fromStdString stays.
                QStringDecoder decoder("CP932");
                if (decoder.isValid())
                    text = decoder.decode(QByteArray::fromStdString(cell.message));
            }
            // An empty message is shown as an ellipsis, so the balloon never appears blank.
            balloon.ShowMessage(text.isEmpty() ? QStringLiteral("…") : text, QPoint(0, 0));
            Settle();
            save(QStringLiteral("balloon.png"), ShapedShot(balloon, balloon.Outline()));
            balloon.hide();
            // The subjects outlive this block, so each window is removed from the subjects it
            // lists before the window is destroyed.
            for (CFNKSubject* subject : calendar.Subjects())
                subject->RemoveObserver(&calendar);
            for (CFNKSubject* subject : diary.Subjects())
                subject->RemoveObserver(&diary);
        }
        {
            // The closet on the first two categories that hold items, then the trash.
            CFNKClosetDlg closet;
            closetController.AddObserver(&closet);
            closetController.Show();
            std::vector<int> filled;
            // Categories 0 to 7 are tried in order, and the search stops at two. Null or empty
            // categories are skipped, so fewer closet pictures are written when fewer categories
            // hold items.
            for (int category = 0; category < 8 && filled.size() < 2; ++category) {
                CFNKCategory* list = collection.GetCategory(category);
                if (list && list->ItemCount() > 0)
                    filled.push_back(category);
            }
            for (int category : filled) {
                closetController.SelectCategory(category);
                closet.Grid()->SelectItem(1);
                Settle();
                save(QStringLiteral("closet-%1.png").arg(category), ShapedShot(closet));
            }
            // The trash picture is taken even when no category held items.
            closetController.SelectCategory(CFNKClosetDlg::kTrash);
            Settle();
            save(QStringLiteral("closet-trash.png"), ShapedShot(closet));
            closetController.RemoveObserver(&closet);
        }
        {
            const bool primary = CFNKEdition::Get().IsPrimary();
            // The save-date dialog opens on the same latest date, with the edition's primary flag.
            CFNKSaveDateDlg dialog(primary, SaveDateChoice::InitialSelection(primary, latest));
            dialog.show();
            Settle();
            save(QStringLiteral("save-date.png"), ShapedShot(dialog));
        }
    } catch (const std::exception& e) {
        DestroyProcessObjects();
        return fail(QString::fromLocal8Bit(e.what()));
    }
    DestroyProcessObjects();
    return written;
}

} // namespace fnk::ui
