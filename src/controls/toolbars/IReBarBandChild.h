#pragma once

class QMenu;
class QRect;

// What a band's child of CSizableReBar may answer. A child that is not
// one gets none of these calls.
class IReBarBandChild
{
public:
    virtual ~IReBarBandChild() = default;

    // The band was laid out: its rectangle and the part of it that shows
    // the child, both in the child's parent coordinates.
    virtual void OnReBarChildSize(const QRect& band, const QRect& child) = 0;
    // The band's chevron was pressed; the rectangle is in global
    // coordinates.
    virtual void OnChevronPushed(const QRect& chevron) = 0;
    // The band's context menu is being built; the child may append items,
    // with their command identifier as the action's data.
    virtual void OnBandContextMenu(QMenu* menu) = 0;
    // A command of the items the child added was chosen.
    virtual void OnBandCommand(int command) = 0;
};
