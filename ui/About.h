// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutBox;
}

// The About box: a top-level dialog of its own, created hidden at start and
// shown modally by "About this Program".
class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

protected:
    // Centres the box on its screen and gives the picture that screen's scale.
    void showEvent(QShowEvent* event) override;

private:
    void OKButtonClick();

    std::unique_ptr<Ui::TAboutBox> m_ui;
};
