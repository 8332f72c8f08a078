/*
 * Runs the filter's settings window. It copies the host's filter record into working and initial
 * copies, builds controls from a dialog template, and hands the working layers to a panel host
 * that draws the panels and the timeline. Edits go through CommitChange, which refreshes the
 * length field, optionally records an undo snapshot and tells the host. ApplyParameters writes the
 * working copy back. OK and Cancel hide the window, and Cancel restores the initial copy. Keys
 * arrive through the dialog hook, and mouse input on the client background drives the splitter and
 * position scrubbing.
 */
#include "ui/VideoFilterDialog.h"

#include "abi/HvxIdentifiers.h"
#include "model/EffectCatalogue.h"
#include "model/PresetTable.h"
#include "model/SaturatingConvert.h"
#include "platform/MessageBox.h"
#include "platform/UiLanguage.h"
#include "ui/ControlIds.h"
#include "ui/DarkScheme.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogHook.h"
#include "ui/GuiDialog.h"
#include "ui/Icons.h"
#include "ui/IntEdit.h"
#include "ui/NumberText.h"
#include "ui/PanelHost.h"
#include "ui/PresetBitmaps.h"
#include "ui/PreviewTransport.h"
#include "ui/RecordCommands.h"
#include "ui/TimelineArea.h"
#include "ui/UiText.h"
#include "ui/UndoHistory.h"
#include "ui/UpDownControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ui {
namespace {
// Event mask of the position callback.
constexpr std::uint32_t kEventMask = 0x8a00;
// Bounds that OnLengthChanged clamps a typed total length to.
constexpr std::int32_t kLengthMin = 1;
constexpr std::int32_t kLengthMax = 5184000;
constexpr int kMinimumWidth = 1050;
constexpr int kMinimumHeight = 400;
// Pixels on either side of the splitter's x where a press starts a splitter drag and the pointer
// shows the resize cursor.
constexpr int kSplitterZone = 10;

// One rectangle shared by every dialog instance. OK sets it and the next window opens there; it
// stays empty until then and again after ForgetRememberedRect.
QRect& Remembered() {
    static QRect rect;
    return rect;
}

// The keypad flag is ignored, so Ctrl with a keypad key counts, but any modifier other than Ctrl
// makes it fail.
bool IsCtrlOnly(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Scans every preset id below the table end and keeps the category entries in id order; ids
// without an entry are skipped.
std::vector<const SPresetEntry*> PresetCategories() {
    std::vector<const SPresetEntry*> out;
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id)
        if (const SPresetEntry* e = GetPresetInfo(id); e && e->isCategory)
            out.push_back(e);
    return out;
}

QString PresetText(const SPresetEntry& e) {
    return UiText(e.nameEnglish, e.nameJapanese);
}
} // namespace

// filterRecord_ is kept only when a lock comes with it, so every later use of the record can take
// that lock.
CVideoFilterDialog::CVideoFilterDialog(std::uint64_t hostContext, IHvxPlugInRenderer* renderer,
                                       IHvxHostServices* hostServices,
                                       CVideoFilterParameter* filterRecord,
                                       platform::CriticalSection* filterLock)
    : QWidget(nullptr, Qt::Window), hostContext_(hostContext), renderer_(renderer),
      hostServices_(hostServices), filterRecord_(filterLock ? filterRecord : nullptr),
      filterLock_(filterLock) {
    setObjectName(QStringLiteral("CVideoFilterDialog"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Host objects come first because the callback registration at the end of the constructor
    // needs paramNotify_.
    CreateHostObjects();
    {
        // The dialog lock guards working_ and initial_. The record lock is taken inside it, the
        // same order ApplyParameters uses.
        platform::CriticalSectionLock hold(lock_);
        if (filterRecord_) {
            platform::CriticalSectionLock holdRecord(*filterLock_);
            filterRecord_->CopyTo(initial_);
            filterRecord_->CopyTo(working_);
        } else {
            // Without a record, both copies start with no layers.
            initial_.layers.ClearLayers();
            working_.layers.ClearLayers();
        }
    }
    // The history's first entry points at initial_, a member that lives as long as the dialog.
    history_ = std::make_unique<CUndoHistory>(initial_);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    // The dialog filters the client's own mouse and wheel events; see eventFilter.
    client_->installEventFilter(this);
    client_->setFocusPolicy(Qt::ClickFocus);
    panelHost_.reset();
    // Registers only when both the notify object and the renderer exist, and eventRegistered_ lets
    // Retire unregister once.
    if (paramNotify_ && renderer_) {
        paramNotify_->RegisterEventCallback(kEventMask, renderer_, hostContext_,
                                            &CVideoFilterDialog::OnPositionEvent, this);
        eventRegistered_ = true;
    }
}

// Panels are released before Retire drops the record pointer and unhooks the window.
CVideoFilterDialog::~CVideoFilterDialog() {
    panelHost_.reset();
    Retire();
}

// A second call does not unregister or mark again, because eventRegistered_ is cleared and
// filterRecord_ is null after the first.
void CVideoFilterDialog::Retire() {
    hide();
    if (eventRegistered_ && paramNotify_)
        paramNotify_->UnregisterEventCallback(kEventMask, renderer_, hostContext_,
                                              &CVideoFilterDialog::OnPositionEvent, this);
    eventRegistered_ = false;
    if (filterRecord_) {
        // The next window builds every panel again.
        platform::CriticalSectionLock holdRecord(*filterLock_);
        MarkAllForPanels(filterRecord_->layers);
    }
    filterRecord_ = nullptr;
    filterLock_ = nullptr;
    renderer_ = nullptr;
    UnregisterHookWindow(this);
}

// Does nothing without the notify object or once Retire has cleared renderer_; callingHost_ is
// raised only for the duration of the host call.
void CVideoFilterDialog::TellParametersChanged() {
    if (!paramNotify_ || !renderer_)
        return;
    ++callingHost_;
    paramNotify_->ParametersChanged(hostContext_, renderer_);
    --callingHost_;
}

// Needs only the notify object; renderer_ is passed as it currently stands.
void CVideoFilterDialog::TellDialogClosed(std::int32_t ok) {
    if (!paramNotify_)
        return;
    ++callingHost_;
    paramNotify_->DialogClosed(renderer_, ok);
    --callingHost_;
}

// Asks the host for each interface and attaches a non-null result to its slot. A failed call or
// null result leaves that slot as it was, and later code checks each slot before use.
void CVideoFilterDialog::CreateHostObjects() {
    if (!hostServices_)
        return;
    auto make = [this](REFIID iid, auto& slot) {
        using Interface = std::remove_reference_t<decltype(*slot.Get())>;
        void* out = nullptr;
        if (Succeeded(hostServices_->CreateObject(renderer_, hostContext_, iid, &out)) && out)
            slot = std::remove_reference_t<decltype(slot)>::Attach(static_cast<Interface*>(out));
    };
    make(hvx::IID_IHvxParamNotify, paramNotify_);
    make(hvx::IID_IHvxClipInfo, clipInfo_);
    make(hvx::IID_IHvxPreviewControl, preview_);
    make(hvx::IID_IHvxProjectInfo, projectInfo_);
}

// Builds the window once; it returns false when the main template is missing or Create has already
// run.
bool CVideoFilterDialog::Create(QWidget* parent) {
    const SDialogTemplate* t = FindDialogTemplate(kIddMain);
    if (!t || created_)
        return false;
    if (parent)
        setParent(parent, Qt::Window);
    setWindowTitle(QString::fromUtf8(t->caption));
    const QFont font = DialogFont(t->fontPoints);
    setFont(font);
    ApplyDarkScheme(this);

    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    // The menu titles start in Japanese, and SetEnglishTexts replaces them for any other interface
    // language.
    effectMenu_ = menuBar_->addMenu(QStringLiteral("エフェクト"));
    presetMenu_ = menuBar_->addMenu(QStringLiteral("プリセット"));
    // Eight empty submenus are made up front. RebuildPresetMenu fills them in order from the
    // categories and hides any left over.
    for (int i = 0; i < 8; ++i)
        presetMenu_->addMenu(QStringLiteral("preset%1").arg(i));
    // Both menus are rebuilt each time they open.
    connect(effectMenu_, &QMenu::aboutToShow, this, [this] { RebuildEffectMenu(); });
    connect(presetMenu_, &QMenu::aboutToShow, this, [this] { RebuildPresetMenu(); });

    const DialogUnits units =
        BuildDialogControls(client_, *t, font, [](const SControlTemplate& c, QWidget* p) {
            return c.id == kIdLength ? static_cast<QWidget*>(new CIntEdit(p)) : nullptr;
        });
    // clientSize is the template's size in pixels.
    const QSize clientSize = units.ToPixels(t->cx, t->cy);
    const int menuHeight = menuBar_->sizeHint().height();
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(std::max(kMinimumWidth, clientSize.width()),
           std::max(kMinimumHeight, clientSize.height() + menuHeight));
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    // The template's own client size anchors the layout; the extra width of the minimum
    // window size is a size change like any other.
    client_->setGeometry(0, menuHeight, clientSize.width(), clientSize.height());
    // initialClientSize_ is the reference for every later offset: EditArea and PlaceBottomButtons
    // shift by how far the client has grown beyond it.
    initialClientSize_ = clientSize;

    // InitialiseWindow uses these controls and the panel host, so it runs only after they exist.
    lengthEdit_ = Control<CIntEdit>(client_, kIdLength);
    safeColor_ = Control<QCheckBox>(client_, kIdSafeColor);
    panelHost_ = std::make_unique<CPanelHost>(this, client_);
    created_ = true;
    InitialiseWindow();
    return true;
}

// Runs once from Create, in numbered steps. Later steps use the rates, frame count and template
// rectangles that earlier steps set, so the order matters.
void CVideoFilterDialog::InitialiseWindow() {
    // 1. Keyboard routing through the dialog message hook.
    RegisterHookWindow(this);
    // 2. The dark scheme reaches the check box and group boxes through the palette.
    // 3. Window icon.
    setWindowIcon(LoadIconResource(kIconWindow));

    // 4. Clip range.
    std::int32_t clipRate[2] = {24, 1};
    // Without a clip interface the defaults are 24/1 and frames 0 to 300. If the clip query fails,
    // clipRate stays 24/1 and the clip bounds stay as they were.
    if (clipInfo_) {
        std::int32_t rate[2] = {0, 0};
        std::int32_t in = 0, out = 0;
        if (Succeeded(clipInfo_->GetClipRange(0, rate, &in, &out, 0))) {
            clipRate[0] = rate[0];
            clipRate[1] = rate[1];
            clipIn_ = in;
            clipOut_ = out;
        }
    } else {
        projectRate_[0] = 24;
        projectRate_[1] = 1;
        clipIn_ = 0;
        clipOut_ = 300;
    }
    // 5. Project.
    bool haveProjectRate = false;
    // The project rate comes from the video format when it reports one. Otherwise, with a clip
    // interface, the clip rate is used; with neither, the 24/1 set above remains.
    if (projectInfo_) {
        dropFrame_ = projectInfo_->IsDropFrame();
        IHvxVideoFormat* format = nullptr;
        IUnknown* second = nullptr;
        if (Succeeded(projectInfo_->GetVideoFormat(&format, &second)) && format) {
            std::int32_t buffer[2] = {0, 0};
            if (const std::int32_t* rate = format->GetFrameRate(buffer)) {
                projectRate_[0] = rate[0];
                projectRate_[1] = rate[1];
                haveProjectRate = true;
            }
        }
        // Both returned objects are released whether or not a rate was read.
        if (format)
            format->Release();
        if (second)
            second->Release();
    }
    if (!haveProjectRate && clipInfo_) {
        projectRate_[0] = clipRate[0];
        projectRate_[1] = clipRate[1];
    }
    // 6. Clip length in project frames. Rates that cannot divide count as equal rates.
    const double clipLength = static_cast<double>(clipOut_) - clipIn_ + 1;
    // Example: a clip from 0 to 299 at 30/1 in a 24/1 project gives clipLength 300 and ratio 1.25,
    // and 300 / 1.25 + 0.5 = 240.5, which truncates to 240 frames. A zero denominator or
    // non-positive rate makes the ratio 1.
    const double clipR = clipRate[1] ? static_cast<double>(clipRate[0]) / clipRate[1] : 0.0;
    const double projR =
        projectRate_[1] ? static_cast<double>(projectRate_[0]) / projectRate_[1] : 0.0;
    const double ratio =
        (clipR > 0.0 && projR > 0.0 && std::isfinite(clipR / projR)) ? clipR / projR : 1.0;
    totalFrames_ = SaturatingTruncate(clipLength / ratio + 0.5);
    // 7. Current position.
    const std::int32_t position = preview_ ? preview_->GetPosition(2) : 0;
    // 8. Layout anchors.
    auto rectOf = [this](int id) {
        // A missing control gives an empty rectangle.
        QWidget* w = FindControl(client_, id);
        return w ? w->geometry() : QRect();
    };
    // These template positions are taken before any resize; later layout shifts them by the
    // client's growth.
    cancelRect_ = rectOf(kIdCancel);
    okRect_ = rectOf(kIdOk);
    resetRect_ = rectOf(kIdReset);
    newLayerRect_ = rectOf(kIdNewLayer);
    // 9. Tool tips are Qt's own.
    // 10. Preset bar.
    FillPresetBar();
    // 11. The rectangle of the last window closed with OK.
    if (!Remembered().isEmpty()) {
        // The window appears at the remembered place only when an earlier OK stored one.
        setGeometry(Remembered());
        show();
    }
    // 12. Edit area and panels.
    panelHost_->Setup(totalFrames_, projectRate_, dropFrame_, &working_.layers);
    // The panel host is given the frame count, project rate and drop-frame flag before its edit
    // area is set and the panels are built.
    panelHost_->SetEditArea(EditArea());
    // The zoom bar starts at 100 of 0..100, and moving it only stores the value in zoomPos_.
    if (auto* zoom = Control<QScrollBar>(client_, kIdZoomBar)) {
        zoom->setRange(0, 100);
        zoom->setValue(100);
        ApplyScrollBarScheme(zoom);
        connect(zoom, &QScrollBar::valueChanged, this, [this](int v) { zoomPos_ = v; });
    }
    // Every layer and effect is marked so BuildPanels creates a panel for each.
    MarkAllForPanels(working_.layers);
    panelHost_->BuildPanels();
    panelHost_->Timeline()->move(300, 100);
    // The timeline starts at the preview position read in step 7.
    panelHost_->SetCurrentFrame(position);
    // Lays everything out for the current size, which may differ from the template size because of
    // the minimum size or the remembered rectangle.
    ApplyLayoutToSize();
    // 13. Length field and its spin.
    lengthEdit_->SetLimits(100, kLengthMin, INT_MAX);
    auto* spin = Control<CUpDownControl>(client_, kIdLengthSpin);
    // The spin's range and position are only stored; its steps go to OnLengthStep, which rewrites
    // the text.
    spin->SetRange(0, 99999);
    spin->SetPosition(50000);
    connect(lengthEdit_, &QLineEdit::textChanged, this, [this] { OnLengthChanged(); });
    // lengthFocus_ marks an edit in progress. Leaving the field, deactivating the window or
    // pressing on the client background commits it once and clears the flag.
    connect(lengthEdit_, &CDragEdit::FocusEntered, this, [this] { lengthFocus_ = 1; });
    connect(lengthEdit_, &CDragEdit::FocusLeft, this, [this] {
        if (lengthFocus_) {
            lengthFocus_ = 0;
            CommitLength();
        }
    });
    connect(spin, &CUpDownControl::Stepped, this, [this](int d) { OnLengthStep(d); });
    // 14. Safe Color.
    safeColor_->setChecked(working_.safeColor != 0);
    // clicked fires only on user clicks, so the setChecked calls here and in OnCancel do not
    // commit anything.
    connect(safeColor_, &QCheckBox::clicked, this, [this] { OnSafeColor(); });
    // 15.
    RefreshLengthField();
    // 16.
    if (!platform::IsJapaneseUi())
        SetEnglishTexts();
    // 17.
    busy_ = 0;
    // 18.
    SetButtonIcons();
    // 19. Preset captions in a 10-pixel font.
    captionFont_ = DialogPixelFont(10);
    // A caption slot whose control is missing is skipped.
    for (int i = 0; i < kPresetButtonCount; ++i)
        if (QWidget* caption = FindControl(client_, kIdPresetCaption0 + i))
            caption->setFont(captionFont_);

    // Buttons and commands.
    connect(Control<QPushButton>(client_, kIdOk), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Control<QPushButton>(client_, kIdCancel), &QPushButton::clicked, this,
            [this] { OnCancel(); });
    // The hidden cancel button leads to the same OnCancel as the visible one.
    connect(Control<QPushButton>(client_, kIdCancelHidden), &QPushButton::clicked, this,
            [this] { OnCancel(); });
    connect(Control<QPushButton>(client_, kIdReset), &QPushButton::clicked, this,
            [this] { OnReset(); });
    connect(Control<QPushButton>(client_, kIdNewLayer), &QPushButton::clicked, this,
            [this] { OnNewLayer(); });
    connect(Control<QPushButton>(client_, kIdMoveUp), &QPushButton::clicked, this,
            [this] { MoveSelected(false); });
    connect(Control<QPushButton>(client_, kIdMoveDown), &QPushButton::clicked, this,
            [this] { MoveSelected(true); });
    // Play and Loop do not move the position (Space does); a press while playing stops.
    connect(Control<QPushButton>(client_, kIdPlay), &QPushButton::clicked, this,
            [this] { CPreviewTransport(preview_.Get()).Play(); });
    connect(Control<QPushButton>(client_, kIdStop), &QPushButton::clicked, this,
            [this] { CPreviewTransport(preview_.Get()).Stop(); });
    connect(Control<QPushButton>(client_, kIdLoop), &QPushButton::clicked, this,
            [this] { CPreviewTransport(preview_.Get()).Loop(); });
    connect(Control<QPushButton>(client_, kIdUndo), &QPushButton::clicked, this,
            [this] { Undo(); });
    connect(Control<QPushButton>(client_, kIdRedo), &QPushButton::clicked, this,
            [this] { Redo(); });
    if (auto* category = Control<QComboBox>(client_, kIdPresetCategory))
        connect(category, &QComboBox::currentIndexChanged, this,
                [this](int index) { OnPresetCategory(index); });
    // Each preset button passes its own slot index i.
    for (int i = 0; i < kPresetButtonCount; ++i)
        if (auto* b = Control<QPushButton>(client_, kIdPresetButton0 + i))
            connect(b, &QPushButton::clicked, this, [this, i] { OnPresetButton(i); });
}

// Sets each control's caption according to its kind: button text, label text or group box title. A
// missing control or one of any other kind is left unchanged.
void CVideoFilterDialog::SetEnglishTexts() {
    auto set = [this](int id, const char* text) {
        QWidget* w = FindControl(client_, id);
        const QString s = QString::fromUtf8(text);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(s);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(s);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(s);
    };
    set(kIdPresetGroup, "Preset");
    set(kIdNewLayer, "Add New Layer");
    set(kIdLengthCaption, "Total Length");
    set(kIdLengthUnit, "frame");
    set(kIdSafeColor, "Safe Color");
    effectMenu_->setTitle(QStringLiteral("Effect"));
    presetMenu_->setTitle(QStringLiteral("Preset"));
}

// Entries with icon 0 keep their template text and only get a tool tip.
void CVideoFilterDialog::SetButtonIcons() {
    struct Tip {
        int id;
        int icon;
        const char* english;
        const char* japanese;
    };
    static constexpr Tip kTips[] = {
        {kIdPlay, kIconPlay, "Play", "再生"},
        {kIdStop, kIconStop, "Stop", "停止"},
        {kIdLoop, kIconLoop, "Loop", "ループ再生"},
        {kIdUndo, kIconUndo, "Undo", "元に戻す"},
        {kIdRedo, kIconRedo, "Redo", "やり直し"},
        {kIdNewLayer, kIconNewLayer, "Add new layer", "新規レイヤー追加"},
        {kIdMoveUp, 0, "Move the selected the Layer/Effect panel up.",
         "選択したレイヤー/エフェクトパネルを上へ移動"},
        {kIdMoveDown, 0, "Move the selected the Layer/Effect panel down.",
         "選択したレイヤー/エフェクトパネルを下へ移動"},
    };
    for (const Tip& tip : kTips) {
        auto* b = Control<QPushButton>(client_, tip.id);
        if (!b)
            continue;
        if (tip.icon) {
            b->setIcon(LoadIconResource(tip.icon));
            b->setIconSize(QSize(16, 16));
            // Transport buttons show their picture only.
            if (tip.id != kIdNewLayer)
                b->setText(QString());
        }
        b->setToolTip(UiText(tip.english, tip.japanese));
    }
}

// Signals are blocked while filling, so clearing and adding items does not call OnPresetCategory;
// it is then called once for index 0.
void CVideoFilterDialog::FillPresetBar() {
    auto* category = Control<QComboBox>(client_, kIdPresetCategory);
    if (!category)
        return;
    const QSignalBlocker block(category);
    category->clear();
    for (const SPresetEntry* e : PresetCategories())
        category->addItem(PresetText(*e), e->id);
    category->setCurrentIndex(0);
    OnPresetCategory(0);
}

// Fills the button slots in order from the category's presets: slot i shows preset i while i is
// below the preset count. Later slots are hidden, disabled and given presetId -1. Example: a
// category with 3 presets shows slots 0 to 2 and hides the rest.
void CVideoFilterDialog::OnPresetCategory(int index) {
    auto* category = Control<QComboBox>(client_, kIdPresetCategory);
    // A negative index, which a combo box reports when it has no current item, does nothing.
    if (!category || index < 0)
        return;
    const std::span<const SPresetEntry> presets =
        PresetsOfCategory(category->itemData(index).toInt());
    for (int i = 0; i < kPresetButtonCount; ++i) {
        auto* button = Control<QPushButton>(client_, kIdPresetButton0 + i);
        auto* caption = Control<QLabel>(client_, kIdPresetCaption0 + i);
        const bool used = i < static_cast<int>(presets.size());
        const QString name = used ? PresetText(presets[static_cast<std::size_t>(i)]) : QString();
        if (button) {
            button->setVisible(used);
            button->setEnabled(used);
            button->setToolTip(name);
            button->setProperty("presetId", used ? presets[static_cast<std::size_t>(i)].id : -1);
            // Bitmap buttons: the preset's thumbnail instead of the template's number.
            if (used) {
                button->setText(QString());
                button->setIcon(QIcon(QString::fromStdString(
                    PresetBitmapPath(presets[static_cast<std::size_t>(i)].thumbnail))));
                // The icon is 4 pixels smaller than the button in each direction, leaving a
                // border.
                button->setIconSize(button->size() - QSize(4, 4));
            } else {
                button->setIcon(QIcon());
            }
        }
        if (caption) {
            caption->setText(name);
            caption->setToolTip(name);
            caption->setVisible(used);
        }
    }
}

// Each rebuild clears the menu and re-adds one action per id in kEffectMenuOrder, each passing its
// id to OnEffectMenu.
void CVideoFilterDialog::RebuildEffectMenu() {
    effectMenu_->clear();
    for (std::int32_t id : kEffectMenuOrder) {
        QAction* a = effectMenu_->addAction(QString::fromUtf8(EffectName(id)));
        connect(a, &QAction::triggered, this, [this, id] { OnEffectMenu(id); });
    }
}

// Submenus are matched to categories by position among the direct children. Those beyond the
// category count are emptied and hidden.
void CVideoFilterDialog::RebuildPresetMenu() {
    const auto categories = PresetCategories();
    const auto subMenus = presetMenu_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    int i = 0;
    for (QMenu* sub : subMenus) {
        sub->clear();
        if (i >= static_cast<int>(categories.size())) {
            sub->menuAction()->setVisible(false);
            ++i;
            continue;
        }
        const SPresetEntry& c = *categories[static_cast<std::size_t>(i++)];
        sub->setTitle(PresetText(c));
        for (const SPresetEntry& p : PresetsOfCategory(c.id)) {
            QAction* a = sub->addAction(PresetText(p));
            const std::int32_t id = p.id;
            connect(a, &QAction::triggered, this, [this, id] { OnPresetMenu(id); });
        }
    }
}

// The Delete action carries kIdDeleteCommand in its commandId property, and parent becomes the
// menu's owner.
QMenu* CVideoFilterDialog::MakePanelMenu(QWidget* parent, bool deleteEnabled) {
    auto* menu = new QMenu(parent);
    QAction* del = menu->addAction(UiText("Delete", "削除"));
    del->setProperty("commandId", kIdDeleteCommand);
    del->setEnabled(deleteEnabled);
    return menu;
}

// Example: New Layer at (10,20) sized 100x24, Cancel at (900,500) 80 wide, and a client grown by
// 50 wide and 30 tall give L 10, T 20+24+43 = 87, R 900+80+50 = 1030 and B 500+30-17 = 513.
QRect CVideoFilterDialog::EditArea() const {
    const int dw = client_->width() - initialClientSize_.width();
    const int dh = client_->height() - initialClientSize_.height();
    const int L = newLayerRect_.left();
    const int T = newLayerRect_.top() + newLayerRect_.height() + 43;
    const int R = cancelRect_.left() + cancelRect_.width() + dw;
    const int B = cancelRect_.top() + dh - 17;
    return QRect(QPoint(L, T), QPoint(R, B));
}

// Returns kSplitterInitial until a panel host exists.
int CVideoFilterDialog::Splitter() const {
    return panelHost_ ? panelHost_->Splitter() : CPanelHost::kSplitterInitial;
}

// OK and Cancel follow the bottom-right corner, moving by the client's growth in both directions;
// Reset keeps its x and moves down only.
void CVideoFilterDialog::PlaceBottomButtons() {
    const int dw = client_->width() - initialClientSize_.width();
    const int dh = client_->height() - initialClientSize_.height();
    if (QWidget* ok = FindControl(client_, kIdOk))
        ok->move(okRect_.left() + dw, okRect_.top() + dh);
    if (QWidget* cancel = FindControl(client_, kIdCancel))
        cancel->move(cancelRect_.left() + dw, cancelRect_.top() + dh);
    if (QWidget* reset = FindControl(client_, kIdReset))
        reset->move(resetRect_.left(), resetRect_.top() + dh);
}

// Returns until Create has finished. After that it refreshes the edit area and bottom buttons,
// then fits, stacks and repaints the panels and timeline.
void CVideoFilterDialog::ApplyLayoutToSize() {
    if (!created_ || !panelHost_)
        return;
    panelHost_->SetEditArea(EditArea());
    PlaceBottomButtons();
    panelHost_->FitPanels();
    panelHost_->StackPanels();
    panelHost_->RepaintTimeline();
    update();
}

// menuBar_ is null before Create, so early resizes only run the base handler. A window shorter
// than the menu gives a zero-height client.
void CVideoFilterDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!menuBar_)
        return;
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    ApplyLayoutToSize();
}

void CVideoFilterDialog::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Leaving the window ends an edit of the length field as leaving the field does.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && lengthFocus_) {
        lengthFocus_ = 0;
        CommitLength();
    }
}

// Writes version, safe colour and layers into the host's record under both locks, then marks every
// working layer and effect for panel creation.
void CVideoFilterDialog::ApplyParameters() {
    platform::CriticalSectionLock hold(lock_);
    if (filterRecord_) {
        platform::CriticalSectionLock holdRecord(*filterLock_);
        filterRecord_->version = working_.version;
        filterRecord_->safeColor = working_.safeColor;
        working_.layers.CopyLayersTo(filterRecord_->layers);
    }
    MarkAllForPanels(working_.layers);
}

// busy_ suppresses the whole commit, and record chooses whether an undo snapshot is taken before
// the host is told.
void CVideoFilterDialog::CommitChange(int record) {
    if (busy_)
        return;
    if (isVisible())
        RefreshLengthField();
    if (record)
        RecordUndoSnapshot();
    TellParametersChanged();
}

// Works like CommitChange but never records a snapshot.
void CVideoFilterDialog::NotifyParametersChanged() {
    if (busy_)
        return;
    if (isVisible())
        RefreshLengthField();
    TellParametersChanged();
}

std::int32_t CVideoFilterDialog::CurrentFrame() const {
    return panelHost_ ? panelHost_->CurrentFrame() : 0;
}

bool CVideoFilterDialog::IsPreviewPlaying() {
    return preview_ && preview_->GetPlayState() == kHvxPlaying;
}

void CVideoFilterDialog::SeekTo(std::int32_t frame, std::int32_t show) {
    if (preview_)
        preview_->SeekTo(2, frame, show);
}

// While paramEditFocus_ is set, the panels are not restacked and the timeline is not repainted;
// the window itself is still updated.
void CVideoFilterDialog::InvalidateDialog() {
    if (panelHost_ && isVisible() && !paramEditFocus_) {
        panelHost_->StackPanels();
        // The timeline's rows follow the panels: an expand or collapse changes which rows it shows.
        panelHost_->RepaintTimeline();
    }
    update();
}

// Shows the last key frame of the working layers, and a result of zero disables the field.
void CVideoFilterDialog::RefreshLengthField() {
    if (!lengthEdit_)
        return;
    std::int32_t length = 0;
    {
        platform::CriticalSectionLock hold(lock_);
        length = working_.layers.LastKeyFrame();
    }
    // The change notification of a text the program writes is not an edit.
    lengthSetByProgram_ = 1;
    {
        // The blocker and the flag both keep this write from being taken as an edit in
        // OnLengthChanged.
        const QSignalBlocker block(lengthEdit_);
        lengthEdit_->setText(IntText(length));
    }
    lengthSetByProgram_ = 0;
    lengthEdit_->setEnabled(length != 0);
}

// A typed text is clamped and applied as the total length at once, refreshing the panels and
// telling the host, without an undo snapshot; CommitLength records that later.
void CVideoFilterDialog::OnLengthChanged() {
    if (busy_)
        return;
    if (lengthSetByProgram_) {
        lengthSetByProgram_ = 0;
        return;
    }
    const std::int32_t length = ClampIntText(lengthEdit_->text(), kLengthMin, kLengthMax);
    {
        platform::CriticalSectionLock hold(lock_);
        working_.layers.SetTotalLength(length);
    }
    panelHost_->RefreshAllParameterPanels();
    TellParametersChanged();
    panelHost_->RepaintTimeline();
}

// The step is added in 64 bits so a value of INT_MAX plus one cannot overflow, and the sum is then
// clamped to 1..INT_MAX. The new text reaches OnLengthChanged through textChanged.
void CVideoFilterDialog::OnLengthStep(int delta) {
    const long long n =
        static_cast<long long>(ClampIntText(lengthEdit_->text(), INT_MIN, INT_MAX)) + delta;
    lengthEdit_->setText(IntText(static_cast<std::int32_t>(std::clamp<long long>(n, 1, INT_MAX))));
}

// Rewrites the text as a number of at least 1, then commits with an undo snapshot.
void CVideoFilterDialog::CommitLength() {
    if (busy_)
        return;
    const std::int32_t n = std::max(1, ClampIntText(lengthEdit_->text(), INT_MIN, INT_MAX));
    lengthEdit_->setText(IntText(n));
    CommitChange(1);
}

// Triggered by M without Ctrl or Alt; the new text is applied through OnLengthChanged and then
// committed with a snapshot.
void CVideoFilterDialog::SetLengthToCurrent() {
    lengthEdit_->setText(IntText(CurrentFrame()));
    CommitChange(1);
}

void CVideoFilterDialog::OnSafeColor() {
    {
        platform::CriticalSectionLock hold(lock_);
        working_.safeColor = safeColor_->isChecked() ? 1 : 0;
    }
    CommitChange(1);
}

// The rectangle is stored for the next window. Because the window is hidden first, isVisible is
// false and the length field is not refreshed before the host hears of the change and of the close
// with 1.
void CVideoFilterDialog::OnOk() {
    hide();
    Remembered() = geometry();
    if (!busy_) {
        if (isVisible())
            RefreshLengthField();
        TellParametersChanged();
    }
    TellDialogClosed(1);
}

void CVideoFilterDialog::OnCancel() {
    // At the first history entry no question is asked, and any answer other than Yes keeps the
    // window open.
    if (!HistoryAtFirstEntry()) {
        const int answer = platform::ShowMessageBox(
            UiText("Are you sure you want to abort the changes?", "変更を破棄して戻りますか？")
                .toStdString(),
            windowTitle().toStdString(), platform::kMbYesNo | platform::kMbIconQuestion);
        if (answer != platform::kIdYes)
            return;
    }
    hide();
    {
        platform::CriticalSectionLock hold(lock_);
        // The panels point into the layers about to be replaced.
        panelHost_->DestroyPanels();
        initial_.CopyTo(working_);
    }
    // Opened again later, the window starts a new history from its first record.
    history_ = std::make_unique<CUndoHistory>(initial_);
    // Panels are rebuilt for the restored layers after the lock is released.
    MarkAllForPanels(working_.layers);
    panelHost_->BuildPanels();
    panelHost_->RefreshAllParameterPanels();
    if (safeColor_)
        safeColor_->setChecked(working_.safeColor != 0);
    if (!busy_) {
        if (isVisible())
            RefreshLengthField();
        TellParametersChanged();
    }
    TellDialogClosed(0);
}

void CVideoFilterDialog::closeEvent(QCloseEvent* event) {
    // The window's close command is Cancel; the renderer destroys the window.
    event->ignore();
    OnCancel();
}

// --- Playback ------------------------------------------------------------------------------
void CVideoFilterDialog::TogglePlay() {
    // The callback moves the timeline position to each frame the transport reports.
    CPreviewTransport(preview_.Get()).TogglePlay(CurrentFrame(), [this](std::int32_t frame) {
        panelHost_->SetCurrentFrame(frame);
    });
}

void CVideoFilterDialog::StepFrame(int delta) {
    // The current frame, the step and totalFrames_ go to the transport, whose frames move the
    // timeline.
    CPreviewTransport(preview_.Get())
        .Step(CurrentFrame(), delta, totalFrames_,
              [this](std::int32_t frame) { panelHost_->SetCurrentFrame(frame); });
}

// The undo/redo history and the structural commands are in VideoFilterDialogCommands.cpp.

// --- Keyboard ------------------------------------------------------------------------------
bool CVideoFilterDialog::HandleKey(QKeyEvent* key) {
    // Returning true consumes the key so the focused control never sees it.
    const bool lengthFocused = lengthEdit_ && lengthEdit_->hasFocus();
    switch (key->key()) {
    case Qt::Key_Space:
        TogglePlay();
        return true;
    // Return, Enter and Escape are consumed with no action, so no control receives them.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With the length field focused, Left and Right go to the field instead of stepping
        // frames.
        if (lengthFocused)
            return false;
        StepFrame(key->key() == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_M:
        // M acts without Ctrl or Alt but still returns false, so the focused control also receives
        // the key.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0)
            SetLengthToCurrent();
        return false;
    case Qt::Key_Z:
    case Qt::Key_Y:
        // Ctrl+Z and Ctrl+Y act unless the length field has focus, and the key is delivered onward
        // in either case.
        if (IsCtrlOnly(key) && !lengthFocused) {
            if (key->key() == Qt::Key_Z)
                Undo();
            else
                Redo();
        }
        return false;
    default:
        return false;
    }
}

// Only key presses are examined; a consumed key goes no further and every other event is
// delivered.
PreTranslateResult CVideoFilterDialog::PreTranslate(QWidget*, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return PreTranslateResult::kDeliver;
    return HandleKey(static_cast<QKeyEvent*>(event)) ? PreTranslateResult::kConsume
                                                     : PreTranslateResult::kDeliver;
}

void CVideoFilterDialog::keyPressEvent(QKeyEvent* event) {
    // Key presses handed over by the panels (Ctrl+Z, Ctrl+Y).
    if (!HandleKey(event))
        QWidget::keyPressEvent(event);
}

// Called from the host with the dialog as context. Before Create has finished, or without a
// preview, it does nothing; it returns 0 in every case.
std::int32_t CVideoFilterDialog::OnPositionEvent(std::int64_t, std::int64_t, std::int64_t,
                                                 void* context) {
    auto* dialog = static_cast<CVideoFilterDialog*>(context);
    if (dialog && dialog->created_ && dialog->preview_)
        dialog->panelHost_->SetCurrentFrame(dialog->preview_->GetPosition(2));
    return 0;
}

QRect CVideoFilterDialog::RememberedRect() {
    return Remembered();
}

// Empties the shared rectangle, so the next window opens without it.
void CVideoFilterDialog::ForgetRememberedRect() {
    Remembered() = QRect();
}

// --- Mouse on the window's own background: splitter and position scrub ----------------------
bool CVideoFilterDialog::eventFilter(QObject* watched, QEvent* event) {
    // Mouse and wheel events on the client are handled here and stop.
    if (watched == client_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            ClientMousePress(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            ClientMouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            ClientMouseRelease(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Wheel:
            ClientWheel(static_cast<QWheelEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// dragMode_ 0 is a splitter drag, 1 scrubs the position and 2 means no drag; the tests run in that
// order, so the splitter zone wins over the ruler.
void CVideoFilterDialog::ClientMousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    client_->setFocus(Qt::MouseFocusReason);
    // Grabbing the mouse makes moves and the release arrive even outside the client until
    // ClientMouseRelease releases it.
    client_->grabMouse();
    if (lengthFocus_) {
        lengthFocus_ = 0;
        CommitLength();
    }
    const QRect area = panelHost_->EditArea();
    const int S = panelHost_->Splitter();
    QWidget* ruler = FindControl(client_, kIdRulerStrip);
    const QRect rulerRect = ruler ? ruler->geometry() : QRect();
    // Example: with the splitter at 300, a press with x from 290 to 310 within the edit area's
    // height starts a splitter drag.
    if (std::abs(pt.x() - S) <= kSplitterZone && pt.y() >= area.top() && pt.y() <= area.bottom()) {
        dragMode_ = 0;
    } else if (panelHost_->TimeArea()->OnMarker(pt.x() - rulerRect.left(),
                                                pt.y() - rulerRect.top()) &&
               rulerRect.contains(pt)) {
        dragMode_ = 1;
    } else if (!rulerRect.contains(pt)) {
        // A press outside the ruler starts no drag.
        dragMode_ = 2;
    } else {
        // On the ruler off the marker: the position jumps to the number under the pointer.
        if (panelHost_->TimeArea()->ClickAt(pt.x() - rulerRect.left()))
            panelHost_->RefreshAllParameterPanels();
        // The host preview seeks to the clicked frame with show 1, and further moves scrub as on
        // the marker.
        SeekTo(CurrentFrame(), 1);
        dragMode_ = 1;
    }
    // scrubX_ is measured from the ruler's left edge.
    scrubX_ = pt.x() - rulerRect.left();
}

void CVideoFilterDialog::ClientMouseMove(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    const QRect area = panelHost_->EditArea();
    const int S = panelHost_->Splitter();
    const bool inZone =
        std::abs(pt.x() - S) <= kSplitterZone && pt.y() >= area.top() && pt.y() <= area.bottom();
    // The resize cursor shows in the zone or during a splitter drag, even with no button held.
    client_->setCursor(inZone || dragMode_ == 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    // Only a drag with exactly the left button held continues; any other combination stops the
    // drag work.
    if (event->buttons() != Qt::LeftButton)
        return;
    if (dragMode_ == 0) {
        panelHost_->SetSplitter(pt.x());
    } else if (dragMode_ == 1) {
        QWidget* ruler = FindControl(client_, kIdRulerStrip);
        scrubX_ = pt.x() - (ruler ? ruler->x() : 0);
        // Within the ruler the position follows the pointer; beyond an end the view scrolls.
        if (panelHost_->TimeArea()->ScrubAt(scrubX_, scrubCount_))
            panelHost_->RefreshAllParameterPanels();
        // Each move passes the running scrubCount_ to ScrubAt and seeks with show 0, unlike the
        // press.
        ++scrubCount_;
        SeekTo(CurrentFrame(), 0);
    }
}

void CVideoFilterDialog::ClientMouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    client_->releaseMouse();
    // Only a splitter drag ends with a full refit, and relayout_ is 1 just during that refit.
    if (dragMode_ == 0) {
        relayout_ = 1;
        panelHost_->FitPanels();
        panelHost_->StackPanels();
        panelHost_->RepaintTimeline();
        update();
    }
    // Every left release ends the drag mode.
    dragMode_ = 2;
    relayout_ = 0;
}

void CVideoFilterDialog::ClientWheel(QWheelEvent* event) {
    // The timeline scrolls its rows by a page per wheel step.
    panelHost_->TimeArea()->Timeline()->WheelPage(event->angleDelta().y() > 0);
}
} // namespace ui
