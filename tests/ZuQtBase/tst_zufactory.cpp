/*
 * Checks object creation by key, first with a plain factory, then with two shared ones that are
 * filled or created on first use. For the shared ones the first successful call settles the
 * content, and later calls get the same object whatever function they pass.
 */
#include "ZuFactorySingletonHelper.h"
#include "ZuSingletonFactory.h"

#include <QtTest>

namespace {

enum Kind { KindA = 1, KindB = 2, KindC = 3 };

struct Shape
{
    virtual ~Shape() = default;
    virtual Kind kind() const = 0;
};
struct ShapeA : Shape { Kind kind() const override { return KindA; } };
struct ShapeB : Shape { Kind kind() const override { return KindB; } };

using ShapeFactory = ZuFactory<Kind, Shape>;
using ShapeSingleton = ZuSingletonFactory<Kind, Shape>;

// Counts the runs of the filling functions, which shows that registerB is never called.
int g_registrations = 0;
void registerA(ShapeFactory &f) { ++g_registrations; f.Register<ShapeA>(KindA); }
void registerB(ShapeFactory &f) { ++g_registrations; f.Register<ShapeB>(KindB); }

struct CountedFactory : ZuIFactory { int id; explicit CountedFactory(int i) : id(i) {} };

} // namespace

class TestZuFactory : public QObject
{
    Q_OBJECT

private slots:
    void registerAndCreate();
    void singletonIsFilledOnce();
    void processWideFactory();
};

void TestZuFactory::registerAndCreate()
{
    ShapeFactory factory;
    QVERIFY(!factory.Create(KindA));
    QVERIFY(!factory.IsRegistered(KindA)); // asking does not register

    QVERIFY(factory.Register<ShapeA>(KindA));
    std::unique_ptr<Shape> one(factory.Create(KindA));
    std::unique_ptr<Shape> two(factory.Create(KindA));
    QVERIFY(one && two);
    // Each call makes a new object, owned by the caller.
    QVERIFY(one.get() != two.get());
    QCOMPARE(one->kind(), KindA);

    factory.Register<ShapeB>(KindA); // a later registration replaces the earlier one
    std::unique_ptr<Shape> replaced(factory.Create(KindA));
    QCOMPARE(replaced->kind(), KindB);

    // The function alone decides what is made: KindC yields a ShapeA, so kind() answers KindA.
    factory.Register(KindC, [] { return static_cast<Shape *>(new ShapeA); });
    std::unique_ptr<Shape> viaFunction(factory.Create(KindC));
    QCOMPARE(viaFunction->kind(), KindA);
}

void TestZuFactory::singletonIsFilledOnce()
{
    ShapeSingleton &first = ShapeSingleton::Instance(registerA);
    ShapeSingleton &second = ShapeSingleton::Instance(registerB);
    QCOMPARE(&first, &second);
    QCOMPARE(g_registrations, 1);
    std::unique_ptr<Shape> a(second.Create(KindA));
    QVERIFY(a);
    // KindB is unknown because the second Instance call did not run its function.
    QVERIFY(!second.Create(KindB));
}

void TestZuFactory::processWideFactory()
{
    int calls = 0;
    // This must come before the first creation, since a function is no longer called once an
    // instance exists. The failure leaves no instance behind, so the next call still creates one.
    QVERIFY_EXCEPTION_THROWN(ZuFactorySingletonHelper::GetIFactory(std::function<ZuIFactory *()>()),
                             std::bad_function_call);
    ZuIFactory &first = ZuFactorySingletonHelper::GetIFactory([&calls] { ++calls; return new CountedFactory(1); });
    ZuIFactory &second = ZuFactorySingletonHelper::GetIFactory([&calls] { ++calls; return new CountedFactory(2); });
    QCOMPARE(&first, &second);
    QCOMPARE(calls, 1);
    QCOMPARE(dynamic_cast<CountedFactory &>(second).id, 1);
}

QTEST_GUILESS_MAIN(TestZuFactory)
#include "tst_zufactory.moc"
