// Another program for the drag tests: a small window at a given place that
// starts a copy drag of the given files when the mouse is pressed in it,
// offering them the way file managers do (file URLs, nothing of ours).
// Usage: velmora_drag_source_program X Y PATH...; prints "ready" when its
// window is shown and "dropped N" (the drag's result) when the drag ends.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(QStringList paths)
        : m_paths(std::move(paths))
    {
        setWindowTitle(QStringLiteral("Drag source"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        QList<QUrl> urls;
        for (const QString& path : std::as_const(m_paths))
            urls << QUrl::fromLocalFile(path);
        auto* data = new QMimeData;
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("dropped %d\n", int(result));
        std::fflush(stdout);
    }

    void showEvent(QShowEvent*) override
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QStringList m_paths;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const int x = args[1].toInt();
    const int y = args[2].toInt();
    DragSource source(args.mid(3));
    source.setGeometry(x, y, 120, 120);
    source.show();
    return app.exec();
}
